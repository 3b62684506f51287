#include "scheduler/Clock.h"

#include <QFile>

#include <ctime>

namespace Tavrels {

QDateTime Clock::NowUtc() const {
    return QDateTime::currentDateTimeUtc();
}

QTimeZone Clock::Zone() const {
    return QTimeZone::systemTimeZone();
}

Clock::BootTime Clock::Boot() const {
    static const QByteArray id = [] {
        QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }();
    timespec since{};
    if (::clock_gettime(CLOCK_BOOTTIME, &since) != 0)
        return {};
    return {id, qint64(since.tv_sec) * 1000 + since.tv_nsec / 1000000};
}

} // namespace Tavrels
