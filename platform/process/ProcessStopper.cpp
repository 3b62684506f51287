#include "platform/process/ProcessStopper.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <csignal>

namespace Platform {

bool ProcessStopper::Running(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) != "Z";
}

bool ProcessStopper::Stop(qint64 pid, int timeoutMs) {
    if (pid <= 0 || ::kill(pid_t(pid), SIGTERM) != 0)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    while (Running(pid)) {
        if (deadline.hasExpired()) {
            ::kill(pid_t(pid), SIGKILL);
            const QDeadlineTimer reaped(2000);
            while (Running(pid) && !reaped.hasExpired())
                QThread::msleep(20);
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

} // namespace Platform
