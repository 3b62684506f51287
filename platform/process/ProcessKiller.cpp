#include "platform/process/ProcessKiller.h"

namespace Platform {

bool ProcessKiller::ImageNameMatches(const QString&, const QString&) {
    return false;
}

int ProcessKiller::KillByImageName(const QString&) {
    return 0;
}

} // namespace Platform
