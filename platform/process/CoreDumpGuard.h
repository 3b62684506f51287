#pragma once

namespace Platform {

// Keeps passwords out of core files: a crash of the calling process writes no core, and other
// processes of the user cannot read its memory through /proc or a debugger.
class CoreDumpGuard {
public:
    // Called first thing in every program's main(); returns false when either step failed.
    static bool Apply();
};

} // namespace Platform
