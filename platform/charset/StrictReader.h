#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Platform {

// Reads bytes as a mail reader that keeps to the standard form of a MIME character set would:
// through the C library's converters, which refuse the vendor additions ICU's converters write
// under the same names (NEC and IBM rows under "shift_jis", code page 949 beside EUC-KR), and
// refuse what code page 950 adds under "big5", which the C library reads too. No
// result when the bytes are not valid in that form, or when the library does not know the set.
class StrictReader {
public:
    static std::optional<QString> Text(const QByteArray& bytes, const QString& charset);
};

} // namespace Platform
