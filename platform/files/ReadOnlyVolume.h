#pragma once

#include <QString>

#include <functional>

namespace Platform {

// Whether a folder lies on a file system that cannot be written, such as a CD-ROM.
class ReadOnlyVolume {
public:
    using Check = std::function<bool(const QString& path)>;

    static bool Holds(const QString& path);

    // Answers every question from now on, so tests need no read-only mount; an empty check
    // restores the real one.
    static void SetCheck(Check check);
};

} // namespace Platform
