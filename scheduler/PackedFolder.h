#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace Tavrels {

// An attached folder as it stood when it was packed: the files the archive takes, each with
// its size and time of change, so that emptying the folder after the send removes only what
// went out.
struct PackedFolder {
    struct Stamp {
        qint64 Size = 0;
        QDateTime Modified;
        bool operator==(const Stamp&) const = default;
    };

    QString Path;
    QHash<QString, Stamp> Files; // by path below the folder

    // The files the archive writer takes from the folder and its sub-folders at any depth,
    // never through a linked folder, so that emptying it stays inside the folder.
    static PackedFolder Snapshot(const QString& folder);

    // Deletes the listed files that are unchanged since the snapshot, then the sub-folders left
    // empty. A folder that is a link, the root, the home folder, the data folder or one of its
    // ancestors is left alone; a folder that no longer exists is created again, empty.
    static void EmptyFolders(const QList<PackedFolder>& folders, const QString& dataFolder);

private:
    void Empty() const;
    static bool IsProtected(const QString& folder, const QString& dataFolder);
};

} // namespace Tavrels
