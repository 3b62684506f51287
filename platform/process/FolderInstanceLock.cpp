#include "platform/process/FolderInstanceLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace Platform {

namespace {

// The folder's device and inode as "device-inode"; empty with error set when it cannot be
// looked at (ENOENT or ENOTDIR: there is none).
QString Identity(const QString& folder, int& error) {
    struct stat status {};
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0) {
        error = errno;
        return {};
    }
    error = 0;
    return QString::number(quint64(status.st_dev)) + u'-' + QString::number(quint64(status.st_ino));
}

bool Missing(int error) {
    return error == ENOENT || error == ENOTDIR;
}

QString LockFile(const QString& folder, const QString& program, const QString& identity) {
    return folder + u'/' + QLatin1String(FolderInstanceLock::FolderName) + u'/' + program + u'-' +
           identity + QStringLiteral(".lock");
}

} // namespace

FolderInstanceLock::FolderInstanceLock(QString folder, QString program)
    : folder_(std::move(folder)), program_(std::move(program)) {}

FolderInstanceLock::State FolderInstanceLock::Take() {
    error_.clear();
    // A folder swapped in while its lock was taken is looked at again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        int error = 0;
        const QString identity = Identity(folder_, error);
        if (identity.isEmpty()) {
            if (Missing(error))
                return State::NoFolder;
            error_ = folder_ + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
            return State::Unusable;
        }
        if (identity == identity_ && Locked())
            return State::Held;
        auto next = std::make_unique<InstanceLock>(LockFile(folder_, program_, identity),
                                                   InstanceLock::Parents::MustExist);
        if (!next->TryLock()) {
            if (next->Error().isEmpty())
                return State::HeldElsewhere;
            if (Identity(folder_, error) != identity)
                continue; // gone or replaced meanwhile
            error_ = next->Error();
            return State::Unusable;
        }
        if (Identity(folder_, error) != identity)
            continue;
        lock_ = std::move(next);
        identity_ = identity;
        return State::Held;
    }
    error_ = folder_ + QStringLiteral(": replaced again and again while its lock was taken");
    return State::Unusable;
}

QString FolderInstanceLock::PathFor(const QString& folder, const QString& program) {
    int error = 0;
    const QString identity = Identity(folder, error);
    return identity.isEmpty() ? QString() : LockFile(folder, program, identity);
}

ProcessHandle FolderInstanceLock::Holder(const QString& folder, const QString& program) {
    const QString path = PathFor(folder, program);
    return path.isEmpty() ? ProcessHandle() : InstanceLock::Holder(path);
}

} // namespace Platform
