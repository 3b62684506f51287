#pragma once

#include <QtGlobal>

namespace Platform {

// Collects the programs this one started once they end, so that none stays behind as a zombie
// that still answers to its id. The application's event loop watches each one's pidfd: no
// thread per child, and nothing to start that could fail at the user's process limit.
class ChildReaper {
public:
    // Takes a child of this process to collect. Without an application object, or when the
    // child cannot be watched, it is left for the system to collect when this program ends.
    static void Collect(qint64 pid);
};

} // namespace Platform
