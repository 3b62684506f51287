#include "platform/process/CoreDumpGuard.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace Platform {

bool CoreDumpGuard::Apply() {
    // The hard limit stays, so programs the user opens from ours may still write cores.
    rlimit core{};
    const bool noCore = getrlimit(RLIMIT_CORE, &core) == 0 &&
                        (core.rlim_cur = 0, setrlimit(RLIMIT_CORE, &core) == 0);
    const bool notDumpable = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return noCore && notDumpable;
}

} // namespace Platform
