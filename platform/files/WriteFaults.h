#pragma once

namespace Platform {

// A test seam for write failures that root cannot be made to meet through permissions: once
// armed, every file write after the given number of successful ones fails as an I/O error.
class WriteFaults {
public:
    static void FailAfter(int successfulWrites);
    static void Clear();
    // Called by every writer before it writes; True means fail this write.
    static bool NextFails();
};

} // namespace Platform
