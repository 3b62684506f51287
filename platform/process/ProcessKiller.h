#pragma once

#include <QString>

namespace Platform {

// Ends the current user's processes by executable name, never the calling process itself.
class ProcessKiller {
public:
    // True when the executable's base name equals name, without regard to case; a ".exe" at the
    // end of either is ignored. A path in name never matches.
    static bool ImageNameMatches(const QString& executable, const QString& name);

    // Ends every matching process of the user; gives how many were signalled.
    static int KillByImageName(const QString& name);
};

} // namespace Platform
