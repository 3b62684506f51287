#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Lumitext {

// Whole-text conversion in a numbered code page of the box's file code page list.
class CodepageConverter {
public:
    // Empty for a page this system cannot convert, empty input or a failed conversion.
    static QString Decode(const QByteArray& bytes, int codepage);
    // Nothing for a page this system cannot convert or a failed conversion.
    static std::optional<QByteArray> Encode(const QString& text, int codepage);
    // Whether this system has a converter for the page.
    static bool Converts(int codepage);
    // The converter name of a listed page; empty for an unlisted one.
    static QByteArray ConverterName(int codepage);
};

} // namespace Lumitext
