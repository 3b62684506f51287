#include "platform/process/ProcessLauncher.h"

namespace Platform {

bool ProcessLauncher::Open(const QString&) {
    return false;
}

bool ProcessLauncher::Run(const QString&) {
    return false;
}

} // namespace Platform
