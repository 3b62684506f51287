#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// Replaces a file's whole content in one step: the bytes go to a new file beside it, which is
// renamed over it only once every byte is written. A reader never sees a half-written file.
class AtomicFile {
public:
    // False when the file could not be written; the old file then stays exactly as it was.
    static bool Replace(const QString& fileName, const QByteArray& bytes);
};

} // namespace Platform
