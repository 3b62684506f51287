#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Platform {

// Text to bytes and back in a named character set, on ICU converters. An unknown or empty set
// name gives no result. "unicode" and "utf-16" name UTF-16 little-endian, "unicodeFFFE"
// big-endian.
class Charset {
public:
    // The bytes of text in the set; withBom puts the set's byte-order mark in front.
    static std::optional<QByteArray> ToBytes(const QString& text, const QString& charset,
                                             bool withBom = false);

    // The text of bytes in the set; a byte-order mark of that set at the start is dropped.
    static std::optional<QString> ToText(const QByteArray& bytes, const QString& charset);
};

} // namespace Platform
