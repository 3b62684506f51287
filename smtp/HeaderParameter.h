#pragma once

#include "smtp/HeaderLine.h"

#include <QString>

namespace Qpx {

// A MIME header parameter such as filename: name="value" for a printable ASCII value without
// quotes or backslashes, else the RFC 2231 form (name*=utf-8''%D0%B0...), split into numbered
// sections when it is long, so that no line grows past its limit and no character is cut.
class HeaderParameter {
public:
    static constexpr qsizetype SectionLength = 60;
    static constexpr qsizetype LongestQuoted = 900;

    // The parameter's pieces, each to stand after "; ".
    static QList<HeaderLine::Piece> Pieces(const QByteArray& name, const QString& value);
};

} // namespace Qpx
