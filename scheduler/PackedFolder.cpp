/*
 * Records which files a folder holds, each keyed by its path below the folder and stamped with
 * size and time of change, and later deletes only those files whose stamp still matches, then the
 * sub-folders left empty. Snapshot fills Files through a recursive walk that never enters a linked
 * folder. EmptyFolders passes over links, creates missing folders again and empties a directory
 * only when IsProtected allows it.
 */
#include "scheduler/PackedFolder.h"

#include "mailcore/ErrorPolicy.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace Tavrels {

namespace {

// What the archive writer takes, short of linked folders, which are not emptied.
constexpr QDir::Filters FileFilter = QDir::Files | QDir::Hidden;
// Sub-folder links are left out so the walk and the removal stay inside the folder; file links
// still pass FileFilter and are removed as links.
constexpr QDir::Filters DirFilter =
    QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks;

PackedFolder::Stamp StampOf(const QFileInfo& info) {
    return {info.size(), info.lastModified()};
}

void Collect(PackedFolder& packed, const QDir& dir, const QString& prefix) {
    for (const QFileInfo& file : dir.entryInfoList(FileFilter))
        packed.Files.insert(prefix + file.fileName(), StampOf(file));
    for (const QFileInfo& sub : dir.entryInfoList(DirFilter))
        Collect(packed, QDir(sub.absoluteFilePath()), prefix + sub.fileName() + u'/');
}

// Removes the empty sub-folders below dir, deepest first; never through a link.
void RemoveEmptySubFolders(const QDir& dir) {
    for (const QFileInfo& sub : dir.entryInfoList(DirFilter)) {
        const QDir child(sub.absoluteFilePath());
        RemoveEmptySubFolders(child);
        // Children go first, so a chain of empty folders is removed bottom up; rmdir fails on a
        // folder that still holds files, which keeps it.
        dir.rmdir(sub.fileName());
    }
}

} // namespace

PackedFolder PackedFolder::Snapshot(const QString& folder) {
    PackedFolder packed{folder, {}};
    Collect(packed, QDir(folder), QString());
    return packed;
}

bool PackedFolder::IsProtected(const QString& folder, const QString& dataFolder) {
    const QString path = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty when the path cannot be resolved, so such a folder counts as
    // protected.
    if (path.isEmpty() || path == u"/" || path == QFileInfo(QDir::homePath()).canonicalFilePath())
        return true;
    const QString data = QFileInfo(dataFolder).canonicalFilePath();
    // The added '/' keeps "/a/b" from counting as an ancestor of "/a/bc".
    return !data.isEmpty() && (data == path || data.startsWith(path + u'/'));
}

void PackedFolder::Empty() const {
    const QDir dir(Path);
    for (auto it = Files.cbegin(); it != Files.cend(); ++it) {
        const QFileInfo file(dir.filePath(it.key()));
        // A changed size or time means the file was written after packing, so it stays.
        if ((file.isFile() || file.isSymLink()) && StampOf(file) == it.value())
            Mailcore::ErrorPolicy::Check(QFile::remove(file.filePath()),
                                         QStringLiteral("delete ") + file.filePath());
    }
    RemoveEmptySubFolders(dir);
}

void PackedFolder::EmptyFolders(const QList<PackedFolder>& folders, const QString& dataFolder) {
    for (const PackedFolder& folder : folders) {
        const QFileInfo info(folder.Path);
        if (info.isSymLink())
            continue;
        if (!info.exists()) {
            // mkdir makes only the last level, so a missing parent fails and is reported through
            // Check.
            Mailcore::ErrorPolicy::Check(QDir().mkdir(folder.Path),
                                         QStringLiteral("create ") + folder.Path);
            continue;
        }
        if (info.isDir() && !IsProtected(folder.Path, dataFolder))
            folder.Empty();
    }
}

} // namespace Tavrels
