#pragma once

#include <QByteArrayView>
#include <QString>

namespace Platform {

// The longest line that the readers of line, profile and recipient files take. A file with a
// longer line is refused whole, so no reader spends minutes on it and no caller works with a
// part of it; a writer refuses to write such a line.
class TextLimit {
public:
    // 32 MiB: a To list of 100,000 addresses is about 3 MB.
    static constexpr qsizetype MaxLineBytes = 32 * 1024 * 1024;

    // True when no line of bytes (ended by CR LF, LF or a lone CR) is longer than the limit.
    static bool LinesFit(QByteArrayView bytes);

    // Says why fileName was not read or written, for the log and the user.
    static QString Refusal(const QString& fileName);

    // Writes the refusal to standard error.
    static void Report(const QString& fileName);
};

} // namespace Platform
