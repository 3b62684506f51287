#include "platform/process/InstanceLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// A process id read from a lock could by now belong to anyone: only a process of this user
// that has the lock file open is its holder.
bool HasOpen(qint64 pid, const QString& path) {
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    struct stat info {};
    if (stat(QFile::encodeName(proc).constData(), &info) != 0 || info.st_uid != getuid())
        return false;
    const QDir fds(proc + QStringLiteral("/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == path)
            return true;
    }
    return false;
}

// Whether any process of this user has the file open.
bool OpenByAnyone(const QString& path) {
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (number && HasOpen(pid, path))
            return true;
    }
    return false;
}

// No process id to judge, and nobody has the file open: the creator, which opens it before it
// writes, is gone.
bool LeftUnwritten(const QString& path) {
    qint64 pid = 0;
    QString host;
    QString application;
    if (QLockFile(path).getLockInfo(&pid, &host, &application) && pid > 0)
        return false;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && !OpenByAnyone(canonical);
}

} // namespace

QString InstanceLock::PathFor(const QString& program, const QString& key) {
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(key).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + u'/' + program +
           u'-' + QString::fromLatin1(hash) + QStringLiteral(".lock");
}

std::optional<qint64> InstanceLock::Holder(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    qint64 pid = 0;
    QString host;
    QString application;
    if (!QLockFile(path).getLockInfo(&pid, &host, &application) || pid <= 0 || pid == getpid() ||
        !HasOpen(pid, canonical))
        return std::nullopt;
    return pid;
}

bool InstanceLock::TryLock(QLockFile& lock, int waitMilliseconds) {
    if (lock.tryLock(0))
        return true;
    // QLockFile removes a stale lock while holding a second one beside it: a copy killed in
    // between leaves that one too, and it would block the removal.
    for (const QString& path :
         {QString(lock.fileName() + QStringLiteral(".rmlock")), lock.fileName()}) {
        if (LeftUnwritten(path))
            QLockFile(path).removeStaleLockFile();
    }
    return lock.tryLock(waitMilliseconds);
}

} // namespace Platform
