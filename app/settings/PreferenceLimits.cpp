/*
 * Checks the Preferences numbers by reading each box as a 16-bit value and applying that box's own
 * bound.
 */
#include "app/settings/PreferenceLimits.h"

#include <limits>

namespace Tavrel {

namespace {

constexpr int MinInterval = 6;
constexpr int MinutesPerDay = 1440;
constexpr int MaxObo = 300;

bool Fits(int value) {
    return value >= std::numeric_limits<qint16>::min() &&
           value <= std::numeric_limits<qint16>::max();
}

} // namespace

std::optional<qint16> PreferenceLimits::Reading(const QString& text) {
    bool ok = false;
    // Blanks around the number are dropped; text that is not a whole number leaves ok false.
    const int value = text.trimmed().toInt(&ok);
    if (!ok || !Fits(value))
        return std::nullopt;
    return static_cast<qint16>(value);
}

bool PreferenceLimits::IntervalOk(const QString& interval) {
    const auto minutes = Reading(interval);
    return minutes && *minutes >= MinInterval;
}

bool PreferenceLimits::TimesOk(const QString& times, const QString& interval) {
    const auto count = Reading(times);
    const auto minutes = Reading(interval);
    if (!count || !minutes || *count < 1)
        return false;
    // Computed in int so the product cannot wrap: 200 times 240 is 48000, outside 16 bits, and
    // fails; count 10 with interval 120 gives 1200, within 1440 - 120 = 1320, and passes.
    const int product = int(*count) * int(*minutes);
    return Fits(product) && product <= MinutesPerDay - *minutes;
}

bool PreferenceLimits::OboOk(const QString& obo) {
    const auto seconds = Reading(obo);
    return seconds && *seconds <= MaxObo;
}

} // namespace Tavrel
