#pragma once

#include "../store/StoreHome.h"

#include "mailcore/data/DataPaths.h"

#include <QMap>

#include <ostream>

// A tree in a failure message: its paths and sizes.
inline void PrintTo(const QMap<QString, QByteArray>& tree, std::ostream* os) {
    for (auto it = tree.begin(); it != tree.end(); ++it)
        *os << "\n  " << it.key().toStdString() << " (" << it.value().size() << " bytes)";
}

// A test with a full data folder: templates with schedules and a non-ASCII name, text and linked
// signatures, macros, prompts, two accounts and a proxy with passwords, senders, settings, two
// months of logs, an archive in zips and a queue.
class DataFolderFixture : public StoreHome {
public:
    static constexpr auto AccountPassword = "s3cret pass";
    static constexpr auto ProxyPassword = "proxy pw";

    // Every regular file below root by its path relative to root, with its bytes; links are
    // left out.
    static QMap<QString, QByteArray> Tree(const QString& root);
    // The same for one relative part of a tree (a file or a folder).
    static QMap<QString, QByteArray> Part(const QString& root, const QString& relative);

    static void WriteFile(const QString& path, const QByteArray& bytes);

protected:
    void SetUp() override;

    // Makes the data folder under the current XDG_DATA_HOME and fills it.
    void FillDataFolder();
    // A new empty folder outside the data folder.
    QString NewFolder(const QString& name) const;

    Mailcore::DataPaths data;
};
