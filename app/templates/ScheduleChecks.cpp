#include "app/templates/ScheduleChecks.h"

#include <optional>

namespace Tavrel {

namespace {

// A box's text as a 16-bit whole number; nothing for an empty box or any other text.
std::optional<int> Number(const QString& text) {
    bool ok = false;
    const qint16 value = text.trimmed().toShort(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

bool ScheduleChecks::IntervalPasses(const QString& interval) {
    const auto value = Number(interval);
    return value && *value >= MinInterval;
}

bool ScheduleChecks::TimesPass(const QString& times, const QString& interval, const QTime& start) {
    const auto count = Number(times);
    const auto minutes = Number(interval);
    if (!count || !minutes || *count < 1)
        return false;
    const int room = (23 * 60 + 59) - (start.hour() * 60 + start.minute()) + 1;
    return *count * *minutes <= room;
}

} // namespace Tavrel
