#include "scheduler/Clock.h"

namespace Tavrels {

QDateTime Clock::NowUtc() const {
    return QDateTime::currentDateTimeUtc();
}

QTimeZone Clock::Zone() const {
    return QTimeZone::systemTimeZone();
}

} // namespace Tavrels
