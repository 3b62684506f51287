#include "platform/process/ProcessKiller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <unistd.h>

namespace Platform {
namespace {

QString WithoutExe(const QString& name) {
    return name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive) ? name.chopped(4) : name;
}

// The executable of a process: its /proc link, else the first word of its command line.
QString ExecutableOf(const QString& procDir) {
    char buffer[4096];
    const QByteArray link = QFile::encodeName(procDir + QStringLiteral("/exe"));
    const ssize_t n = readlink(link.constData(), buffer, sizeof buffer - 1);
    if (n > 0) {
        QString path = QFile::decodeName(QByteArray(buffer, n));
        const QString deleted = QStringLiteral(" (deleted)");
        return path.endsWith(deleted) ? path.chopped(deleted.size()) : path;
    }
    QFile cmdline(procDir + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    return QFile::decodeName(cmdline.readAll().split('\0').value(0));
}

// The real user of a process. Its /proc folder's owner will not do: the folder of a process
// that made itself non-dumpable belongs to root.
bool OwnedBy(const QString& procDir, uid_t user) {
    QFile status(procDir + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // A /proc file reports size 0: read it whole rather than until atEnd().
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Uid:")) {
            bool ok = false;
            const uint uid = line.mid(4).simplified().split(' ').value(0).toUInt(&ok);
            return ok && uid == user;
        }
    }
    return false;
}

} // namespace

bool ProcessKiller::ImageNameMatches(const QString& executable, const QString& name) {
    if (name.isEmpty() || name.contains(u'/'))
        return false;
    const QString base = WithoutExe(QFileInfo(executable).fileName());
    return !base.isEmpty() && base.compare(WithoutExe(name), Qt::CaseInsensitive) == 0;
}

int ProcessKiller::KillByImageName(const QString& name) {
    if (name.isEmpty())
        return 0;
    const uid_t user = getuid();
    const pid_t self = getpid();
    int killed = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid || pid == self)
            continue;
        const QString procDir = QStringLiteral("/proc/") + entry;
        if (!OwnedBy(procDir, user))
            continue;
        if (ImageNameMatches(ExecutableOf(procDir), name) && kill(pid, SIGKILL) == 0)
            ++killed;
    }
    return killed;
}

} // namespace Platform
