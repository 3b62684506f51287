#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace Platform {

// The encoding of a text file of unknown origin, found in one pass over its bytes: a byte-order
// mark in the first two bytes (FF FE, FE FF, or EF BB for UTF-8, its third byte not looked at);
// otherwise bytes that walk as UTF-8 steps (of up to six bytes) are UTF-8 when at least one step
// is not plain ASCII, and anything else is ANSI.
class TextEncoding {
public:
    enum class Kind { Ascii, Utf8, Ansi, Utf16LE, Utf16BE };

    static Kind Detect(QByteArrayView bytes);

    // The whole text of bytes of that kind; a byte-order mark of the kind is not part of it.
    static QString Decode(const QByteArray& bytes, Kind kind);

    // The length of the UTF-8 byte-order mark at the start of bytes (0 or 3).
    static qsizetype Utf8BomSize(QByteArrayView bytes);
};

} // namespace Platform
