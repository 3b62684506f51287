#pragma once

#include <QByteArray>
#include <QList>

namespace Qpx {

// One header line built from pieces. A line that fits in 998 octets is the pieces joined as
// given; a longer one is folded where a piece's separator stands (", " keeps its comma).
class HeaderLine {
public:
    struct Piece {
        QByteArray separator; // what stands before the piece: "", " " or ", "
        QByteArray text;
    };

    static constexpr int MaxLength = 998;

    // head and the pieces, ending with CR LF.
    static QByteArray Build(const QByteArray& head, const QList<Piece>& pieces);
};

} // namespace Qpx
