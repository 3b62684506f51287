#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace Tavrels {

// One scheduler per data folder and user: a lock in the user's runtime folder, named after the
// data folder. A running holder keeps it however long it runs; a killed one's lock is free. The
// main program finds the scheduler of its own data folder through the same lock.
class SingleInstance {
public:
    static constexpr int WaitMilliseconds = 5000;
    static constexpr auto Program = "tavrels";

    explicit SingleInstance(const QString& dataFolder);

    // Waits a few seconds for a holder that is just ending; false when another copy runs.
    bool Acquire(int waitMilliseconds = WaitMilliseconds);

    static QString LockPath(const QString& dataFolder);

private:
    std::unique_ptr<QLockFile> lock_;
};

} // namespace Tavrels
