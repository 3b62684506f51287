#include "platform/files/AtomicFileGroup.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/FolderLock.h"
#include "platform/files/WriteFaults.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Platform {

namespace {

QByteArray native(const QString& folder, const QString& name) {
    return QFile::encodeName(folder + u'/' + name);
}

bool exists(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

mode_t newFileMode(const QByteArray& target, struct stat& old, bool& existed) {
    existed = ::stat(target.constData(), &old) == 0;
    if (existed)
        return old.st_mode & 07777;
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes bytes to a new file beside target, synced; its name, or nothing.
std::optional<QString> stage(const QString& folder, const QString& target,
                             const QByteArray& bytes) {
    QByteArray pattern =
        native(folder, QLatin1String(AtomicFileGroup::StagePrefix) + QStringLiteral("XXXXXX"));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat old {};
    bool existed = false;
    const mode_t mode = newFileMode(native(folder, target), old, existed);
    bool ok = true;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        if (WriteFaults::NextFails()) {
            ok = false;
            break;
        }
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n;
    }
    if (bytes.isEmpty() && WriteFaults::NextFails())
        ok = false;
    ok = ok && ::fchmod(fd, mode) == 0;
    // Root rewriting a user's file leaves it the user's.
    if (ok && existed && ::geteuid() == 0)
        ok = ::fchown(fd, old.st_uid, old.st_gid) == 0;
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(pattern.constData());
        return std::nullopt;
    }
    return QFile::decodeName(pattern).section(u'/', -1);
}

QString encoded(const QString& name) {
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString decoded(const QString& text) {
    return QUrl::fromPercentEncoding(text.toLatin1());
}

// Does one journal line's step; done again after a crash it changes nothing more.
bool apply(const QString& folder, const QStringList& fields) {
    if (fields.size() < 2)
        return true;
    const QByteArray first = native(folder, decoded(fields[1]));
    if (fields[0] == u"D")
        return ::unlink(first.constData()) == 0 || errno == ENOENT;
    if (fields.size() < 3)
        return true;
    const QByteArray second = native(folder, decoded(fields[2]));
    if (fields[0] == u"R")
        return !exists(first) || ::rename(first.constData(), second.constData()) == 0;
    if (fields[0] == u"M")
        return !exists(first) || exists(second) ||
               ::rename(first.constData(), second.constData()) == 0;
    return true;
}

void removeStaged(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QLatin1String(AtomicFileGroup::StagePrefix) + u'*'},
                                             QDir::Files | QDir::Hidden | QDir::System))
        ::unlink(native(folder, name).constData());
}

// With the folder's lock held: the journal's steps done, the journal and stray new files gone.
// The path of a step that failed, else nothing.
std::optional<QString> rollForwardLocked(const QString& folder) {
    const QByteArray journal = native(folder, QLatin1String(AtomicFileGroup::JournalName));
    QFile file(QFile::decodeName(journal));
    if (file.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromLatin1(file.readAll()).split(u'\n');
        file.close();
        for (const QString& line : lines) {
            const QStringList fields = line.split(u'\t');
            if (!apply(folder, fields))
                return folder + u'/' + decoded(fields.value(fields.size() - 1));
        }
        ::unlink(journal.constData());
        AtomicFile::SyncFolder(folder);
    }
    removeStaged(folder);
    return std::nullopt;
}

// The file's bytes, nothing for a missing one; false for one that cannot be read.
bool current(const QString& path, std::optional<QByteArray>& bytes) {
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

} // namespace

AtomicFileGroup::AtomicFileGroup(QString folder) : folder_(QDir::cleanPath(std::move(folder))) {}

void AtomicFileGroup::Replace(const QString& fileName, const QByteArray& bytes) {
    Update(fileName, [bytes](const std::optional<QByteArray>&) { return bytes; });
}

void AtomicFileGroup::Update(const QString& fileName, const AtomicFile::Edit& edit) {
    steps_.append({'R', fileName, {}, edit});
}

void AtomicFileGroup::Remove(const QString& fileName) {
    steps_.append({'D', fileName, {}, {}});
}

void AtomicFileGroup::Move(const QString& fromName, const QString& toName) {
    steps_.append({'M', fromName, toName, {}});
}

std::optional<QString> AtomicFileGroup::Commit() const {
    if (steps_.isEmpty())
        return std::nullopt;
    const QString firstPath = folder_ + u'/' + steps_.first().Name;
    const FolderLock lock(folder_);
    if (!lock.IsHeld())
        return firstPath;
    if (const auto failed = rollForwardLocked(folder_))
        return failed;
    QStringList journal;
    std::optional<QString> failed;
    for (const Step& step : steps_) {
        const QString path = folder_ + u'/' + step.Name;
        if (step.Kind == 'R') {
            std::optional<QByteArray> now;
            const auto next = current(path, now) ? step.Edit(now) : std::nullopt;
            const auto staged = next ? stage(folder_, step.Name, *next) : std::nullopt;
            if (!staged) {
                failed = path;
                break;
            }
            journal << QStringLiteral("R\t%1\t%2").arg(encoded(*staged), encoded(step.Name));
        } else if (step.Kind == 'D') {
            journal << QStringLiteral("D\t%1").arg(encoded(step.Name));
        } else if (exists(native(folder_, step.Name))) {
            if (exists(native(folder_, step.Other))) {
                failed = folder_ + u'/' + step.Other;
                break;
            }
            journal << QStringLiteral("M\t%1\t%2").arg(encoded(step.Name), encoded(step.Other));
        }
    }
    const QString journalFile = folder_ + u'/' + QLatin1String(JournalName);
    if (!failed && !AtomicFile::Replace(journalFile, journal.join(u'\n').toLatin1()))
        failed = firstPath;
    if (failed) {
        removeStaged(folder_);
        return failed;
    }
    // From here on the change is decided: what a crash leaves undone, RollForward completes.
    return rollForwardLocked(folder_);
}

void AtomicFileGroup::RollForward(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    const bool pending = exists(native(clean, QLatin1String(JournalName))) ||
                         !QDir(clean)
                              .entryList({QLatin1String(StagePrefix) + u'*'},
                                         QDir::Files | QDir::Hidden | QDir::System)
                              .isEmpty();
    if (!pending)
        return;
    // Created if need be: a lock that only seems held could let this remove a writer's new files.
    const FolderLock lock(clean);
    if (lock.IsHeld())
        rollForwardLocked(clean);
}

} // namespace Platform
