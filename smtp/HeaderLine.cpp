#include "smtp/HeaderLine.h"

namespace Qpx {

QByteArray HeaderLine::Build(const QByteArray& head, const QList<Piece>& pieces) {
    QByteArray flat = head;
    for (const Piece& piece : pieces)
        flat += piece.separator + piece.text;
    if (flat.size() <= MaxLength)
        return flat + "\r\n";

    QByteArray out = head;
    qsizetype lineLength = head.size();
    for (const Piece& piece : pieces) {
        const QByteArray kept = piece.separator.trimmed(); // the comma stays before the fold
        const bool fits = lineLength + piece.separator.size() + piece.text.size() + 1 <= MaxLength;
        if (fits || lineLength == head.size()) {
            out += piece.separator + piece.text;
            lineLength += piece.separator.size() + piece.text.size();
        } else {
            out += kept + "\r\n " + piece.text;
            lineLength = 1 + piece.text.size();
        }
    }
    return out + "\r\n";
}

} // namespace Qpx
