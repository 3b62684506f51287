/*
 * Implements the copy, merge, delete, read and folder-making steps of TreeCopier. Each step checks
 * for links itself, with QFileInfo::isSymLink on the path. A failing path goes to Fail, which
 * stores it and hands it to the error policy; failed wraps Fail and returns false, so a step can
 * end with `ok || failed(path)`. CopyFile and WriteFile both write through replaceFile and differ
 * only in what they put into the temporary file. MergeFolder recurses into real folders and copies
 * everything else, checking Stopping before each entry.
 */
#include "mailcore/transfer/TreeCopier.h"

#include "mailcore/ErrorPolicy.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/AtomicFileGroup.h"
#include "platform/files/FolderLock.h"
#include "platform/process/FolderInstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Mailcore {
namespace {

// Sources are read in blocks of 1 << 20 = 1048576 bytes, so a large file is never held whole in
// memory.
constexpr qint64 Chunk = 1 << 20;

// The lock files and the temporary files of the data store's writers belong to the folder they
// are in, not to its data: a copied lock file renamed over a live one would let two writers in.
bool isWorkingFile(const QString& name) {
    // Only the entry's own name is compared, so a match at any depth of a merge is left out;
    // temporary and stage files match by prefix alone.
    return name == QLatin1String(Platform::FolderLock::FileName) ||
           name == QLatin1String(Platform::FolderInstanceLock::FolderName) ||
           name.startsWith(QLatin1String(Platform::AtomicFile::TempPrefix)) ||
           name == QLatin1String(Platform::AtomicFileGroup::JournalName) ||
           name.startsWith(QLatin1String(Platform::AtomicFileGroup::StagePrefix));
}

bool isLink(const QString& path) {
    return QFileInfo(path).isSymLink();
}

// A link to a folder is no real folder here: MergeFolder hands it to CopyFile, which refuses it,
// and Remove unlinks the link instead of emptying what it points to.
bool isRealFolder(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

// Writes through `fill` into a new file beside target and renames it over target, holding the
// folder's lock as every writer of the data store does. A link at target is replaced itself,
// never written through.
template <typename Fill> bool replaceFile(const QString& target, Fill&& fill) {
    // A link to a folder passes this check, and the rename then replaces the link itself.
    if (QFileInfo(target).isDir() && !isLink(target))
        return false;
    const QFileInfo info(target);
    // When the folder's lock is not held, nothing is written and the caller records target as
    // failed.
    const Platform::FolderLock lock(info.absolutePath(), false);
    if (!lock.IsHeld())
        return false;
    // The temporary file sits in target's own folder, so the rename stays within one file system;
    // its TempPrefix name is skipped by isWorkingFile, so a merge never copies a leftover one.
    QTemporaryFile temp(info.absolutePath() + u'/' +
                        QLatin1String(Platform::AtomicFile::TempPrefix) + info.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return false;
    ::flock(temp.handle(), LOCK_EX); // still being written: not stale
    // The data is flushed and synced before the rename, so target never names a file whose data is
    // still missing. On any false return QTemporaryFile removes the temporary file itself.
    if (!fill(temp) || !temp.flush() || ::fsync(temp.handle()) != 0)
        return false;
    if (::rename(QFile::encodeName(temp.fileName()).constData(),
                 QFile::encodeName(target).constData()) != 0)
        return false;
    // The file now lives under target's name, so the destructor must not remove it.
    temp.setAutoRemove(false);
    Platform::AtomicFile::SyncFolder(info.absolutePath());
    return true;
}

} // namespace

// Records path and returns false, so `return ok || failed(x)` gives true when ok holds and records
// x otherwise.
bool TreeCopier::failed(const QString& path) {
    Fail(path);
    return false;
}

// Repeated paths are stored again, in call order.
void TreeCopier::Fail(const QString& path) {
    failures_ << path;
    // Started with "/D", the first failure ends the program with its report.
    ErrorPolicy::Check(false, QStringLiteral("copy or delete ") + path);
}

// A failed open is already recorded by openSource; a failed write records target, not source.
bool TreeCopier::CopyFile(const QString& source, const QString& target, Kind kind) {
    QFile in;
    if (!openSource(source, kind, in))
        return false;
    // An empty read before atEnd, a short write or a read error makes the lambda return false, and
    // the rename is then never reached, so target stays as it was.
    const bool ok = replaceFile(target, [&in](QFile& out) {
        while (!in.atEnd()) {
            const QByteArray block = in.read(Chunk);
            if (block.isEmpty() || out.write(block) != block.size())
                return false;
        }
        return in.error() == QFileDevice::NoError;
    });
    return ok || failed(target);
}

bool TreeCopier::openSource(const QString& path, Kind kind, QFile& file) {
    // Never followed: a link is reported as itself.
    if (isLink(path))
        return failed(path);
    struct stat status {};
    const int fd = Platform::StoredFile::Open(path, kind, status);
    // errno is read at once, before another call can change it; EFBIG or EINVAL records
    // StoredFile::Refusal(path, kind) instead of the bare path.
    if (fd < 0) {
        const int error = errno;
        return failed(error == EFBIG || error == EINVAL ? Platform::StoredFile::Refusal(path, kind)
                                                        : path);
    }
    // Until the QFile has opened fd it does not own it, so it is closed here; after that
    // AutoCloseHandle closes it with the QFile.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(path);
    }
    return true;
}

// skip is compared with entry.filePath(), that is source + '/' + name, so skip entries must be
// built the same way.
bool TreeCopier::MergeFolder(const QString& source, const QString& target,
                             const QSet<QString>& skip) {
    if (!isRealFolder(source))
        return failed(source);
    if (!MakeFolder(target))
        return false;
    bool ok = true;
    const QFileInfoList entries = QDir(source).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // On a stop the result so far is returned; entries not reached are not recorded as
        // failures.
        if (Stopping())
            return ok;
        const QString from = entry.filePath();
        if (skip.contains(from) || isWorkingFile(entry.fileName()))
            continue;
        const QString to = target + u'/' + entry.fileName();
        // The step runs before `&& ok`, so one failure never skips the later entries, and the
        // result is false if any failed.
        ok = (isRealFolder(from) ? MergeFolder(from, to, skip) : CopyFile(from, to)) && ok;
    }
    return ok;
}

bool TreeCopier::Remove(const QString& path) {
    const QFileInfo info(path);
    // A dangling link has exists() false but isSymLink() true, so it is still deleted.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (isRealFolder(path)) {
        bool ok = true;
        const QFileInfoList entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                               QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries)
            ok = Remove(entry.filePath()) && ok;
        // Failed children are already recorded; the folder is then kept and not recorded again.
        if (!ok)
            return false;
        return QDir().rmdir(path) || failed(path);
    }
    // unlink deletes a file or the link itself, never what the link points to.
    return ::unlink(QFile::encodeName(path).constData()) == 0 || failed(path);
}

bool TreeCopier::WriteFile(const QString& target, const QByteArray& bytes) {
    const bool ok =
        replaceFile(target, [&bytes](QFile& out) { return out.write(bytes) == bytes.size(); });
    return ok || failed(target);
}

// bytes is cleared first, so a missing or failed file leaves it empty. A dangling link is no
// missing file and fails.
bool TreeCopier::ReadFile(const QString& path, QByteArray& bytes, Kind kind) {
    bytes.clear();
    if (!QFileInfo(path).exists() && !isLink(path))
        return true;
    if (isLink(path))
        return failed(path);
    auto read = Platform::StoredFile::Read(path, kind);
    if (read.status == Platform::StoredFile::Status::Missing)
        return true;
    // A refused file is recorded as read.why, anything else as path.
    if (!read.Ok())
        return failed(read.status == Platform::StoredFile::Status::Refused ? read.why : path);
    bytes = std::move(read.bytes);
    return true;
}

bool TreeCopier::MakeFolder(const QString& target) {
    if (isRealFolder(target))
        return true;
    // mkdir makes one level only; a link at target is no folder here, and mkdir over it fails and
    // is recorded.
    return QDir().mkdir(target) || failed(target);
}

} // namespace Mailcore
