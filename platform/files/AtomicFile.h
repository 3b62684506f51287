#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <optional>

namespace Platform {

// Replaces or extends a file in one step. A replacement goes to a new file beside the target
// (".corvimo-tmp-<name>.XXXXXX"), is synced, and is renamed over the target only once every
// byte is written; the folder is synced after the rename, so a completed replacement survives a
// power cut. A reader never sees a half-written file, and a failed write leaves the old file
// exactly as it was. Every write holds the folder's lock (FolderLock); Update and Append create
// the lock file, which the data folder's set-up also makes. A link the user made to
// the file is followed: the file it names is replaced, the link stays. A replaced file keeps its
// mode, read-only too.
class AtomicFile {
public:
    // The mode of the written file: Default keeps an existing file's mode and gives a new one
    // the process's umask; OwnerOnly always gives 0600.
    enum class NewFileMode { Default, OwnerOnly };

    // False when the file could not be written.
    static bool Replace(const QString& fileName, const QByteArray& bytes,
                        NewFileMode mode = NewFileMode::Default);

    // The current bytes (nothing for a missing file) in, the new bytes or nothing (change
    // nothing, fail) out.
    using Edit = std::function<std::optional<QByteArray>(const std::optional<QByteArray>& current)>;
    // Read, change and replace under the folder's lock, so a writer in another process cannot
    // slip in between. False when the file could not be read or written, or edit gave nothing.
    static bool Update(const QString& fileName, const Edit& edit,
                       NewFileMode mode = NewFileMode::Default);

    // Whether Append waits until the bytes are on the disk (Synced) or only hands them to the
    // system (Cached): they then survive a kill of the process, not a power cut, until Sync.
    enum class Durability { Synced, Cached };

    // Replaces target with a copy of source, a regular file (StoredFile's rule), read in pieces;
    // as Replace otherwise. False when source could not be read or target written.
    static bool Copy(const QString& source, const QString& target,
                     NewFileMode mode = NewFileMode::Default);

    // Adds bytes at the end of the file (created when missing) under the folder's lock; a
    // write that does not complete is taken back.
    static bool Append(const QString& fileName, const QByteArray& bytes,
                       Durability durability = Durability::Synced);

    // Waits until what was written to the file is on the disk.
    static bool Sync(const QString& fileName);

    // Adds to one file many times over one opening (AtomicFileAppender.h).
    class Appender;

    // Removes temporary files that a killed writer left in the folder. A writer holds a lock on
    // its temporary file until the rename, so one still being written is left alone.
    static void RemoveStale(const QString& folder);

    // Makes a completed rename in folder survive a power cut.
    static void SyncFolder(const QString& folder);

    // The file a path names, links followed, also when the file does not exist yet.
    static QString Resolve(const QString& fileName);
    // The folder whose lock every write of fileName takes. A caller that reads the file and then
    // appends to it holds FolderLock(LockedFolder(file)) around both; the write then nests in it.
    static QString LockedFolder(const QString& fileName);

    static constexpr const char* TempPrefix = ".corvimo-tmp-";
};

} // namespace Platform
