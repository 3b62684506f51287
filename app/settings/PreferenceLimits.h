#pragma once

#include <QString>

#include <optional>

namespace Tavrel {

// The limits of the Preferences number boxes. A box is read as a 16-bit whole number; an empty
// box, another text or a product outside that range breaks its limit like a bad value.
class PreferenceLimits {
public:
    static std::optional<qint16> Reading(const QString& text);

    // Default repeat interval in minutes: at least 6.
    static bool IntervalOk(const QString& interval);
    // Default repeat count: at least 1, and count x interval at most one day less one interval.
    static bool TimesOk(const QString& times, const QString& interval);
    // Pause before each one-by-one mail in seconds: at most 300.
    static bool OboOk(const QString& obo);
};

} // namespace Tavrel
