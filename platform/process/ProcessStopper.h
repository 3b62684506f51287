#pragma once

#include <QtGlobal>

namespace Platform {

// Ends one process gently: asks it to end (SIGTERM), gives it time to finish what it is doing,
// and kills it (SIGKILL) only when it has not ended within that time.
class ProcessStopper {
public:
    // True when the process ended by itself within timeoutMs; false when it had to be killed
    // or could not be signalled.
    static bool Stop(qint64 pid, int timeoutMs);

    // The process exists and is not a zombie that only waits to be reaped.
    static bool Running(qint64 pid);
};

} // namespace Platform
