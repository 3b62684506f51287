#pragma once

namespace Platform {

// A test seam for write failures that root cannot be made to meet through permissions: once
// armed, every file write after the given number of successful ones fails as an I/O error.
// The steps of a file group (its renames and removals) have a seam of their own, which fails
// one step only, as a single bad rename does.
class WriteFaults {
public:
    static void FailAfter(int successfulWrites);
    static void FailStepAfter(int successfulSteps);
    // Every sync an appender runs in the background fails as an I/O error.
    static void FailSyncs();
    static void Clear();
    // Called by every writer before it writes; True means fail this write.
    static bool NextFails();
    // Called by a file group before each step; True means fail this step.
    static bool NextStepFails();
    // Called by an appender before a background sync; True means fail it.
    static bool SyncFails();
};

} // namespace Platform
