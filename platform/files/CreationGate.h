#pragma once

#include <QString>

#include <functional>

namespace Platform {

// Whether this process may make a file or folder at a path now. A program that must make
// nothing in a folder on its way out (moved away, or copied elsewhere and being deleted, where
// a file made meanwhile would stop the delete) sets a rule; without one everything may be made.
// Asked only where something new would be made, never for a file that is there.
class CreationGate {
public:
    using Rule = std::function<bool(const QString& path)>;

    // Replaces the process's rule; an empty rule lets everything be made.
    static void Set(Rule rule);
    // False, with errno ENOENT, when the rule refuses the path.
    static bool Allows(const QString& path);
    // The folder and those missing above it, each made only when allowed; true when it is there.
    static bool MakePath(const QString& folder);
};

} // namespace Platform
