#pragma once

#include <QByteArray>
#include <QString>

namespace Lumitext {

// Whole-text conversion in a numbered code page of the box's file code page list. A page this
// system cannot convert, empty input or a failed conversion gives an empty result.
class CodepageConverter {
public:
    static QString Decode(const QByteArray& bytes, int codepage);
    static QByteArray Encode(const QString& text, int codepage);
    // The converter name of a listed page; empty for an unlisted one.
    static QByteArray ConverterName(int codepage);
};

} // namespace Lumitext
