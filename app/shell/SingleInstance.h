#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace Tavrel {

// One running main program per user: a lock file in the user's runtime folder. A lock left by a
// program that was killed is taken over.
class SingleInstance {
public:
    // The lock's default place.
    static QString DefaultLockPath();

    explicit SingleInstance(const QString& lockPath = DefaultLockPath());
    // True when this process now holds the lock; false when another instance holds it.
    bool Acquire();

private:
    QLockFile lock_;
};

} // namespace Tavrel
