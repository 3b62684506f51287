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

    explicit HeaderLine(const QByteArray& head);
    // Pieces are taken one at a time, so a line of many addresses is never held as a list.
    void Add(const Piece& piece);
    // The line with CR LF, moved out: the line is done with afterwards.
    QByteArray Finish();
    bool Empty() const { return empty_; }

    // head and the pieces, ending with CR LF.
    static QByteArray Build(const QByteArray& head, const QList<Piece>& pieces);

private:
    QByteArray flat_; // the pieces as given, while they fit in one line
    QByteArray folded_;
    qsizetype headLength_;
    qsizetype flatLength_;
    qsizetype lineLength_; // of the last folded line
    bool empty_ = true;
};

} // namespace Qpx
