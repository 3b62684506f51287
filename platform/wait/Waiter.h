#pragma once

namespace Platform {

// Waiting on the calling thread.
class Waiter {
public:
    // Blocks the thread; nothing else runs on it meanwhile.
    static void Sleep(int milliseconds);

    // Lets the thread's waiting events run once (a no-op without an application object).
    static void ProcessPendingEvents();
};

} // namespace Platform
