/*
 * Builds one header line two ways at once. flat_ joins the pieces as given while their total stays
 * within MaxLength, and folded_ breaks before any piece that would run past it. Finish returns the
 * flat form when the whole line fits, else the folded one.
 */
#include "smtp/HeaderLine.h"

#include <utility>

namespace Qpx {

HeaderLine::HeaderLine(const QByteArray& head)
    : flat_(head), folded_(head), headLength_(head.size()), flatLength_(head.size()),
      lineLength_(head.size()) {}

void HeaderLine::Add(const Piece& piece) {
    empty_ = false;
    flatLength_ += piece.separator.size() + piece.text.size();
    // flatLength_ only grows, so once it passes the limit flat_ stays cleared and unused.
    if (flatLength_ <= MaxLength)
        flat_ += piece.separator + piece.text;
    else
        flat_.clear();
    const bool fits = lineLength_ + piece.separator.size() + piece.text.size() + 1 <= MaxLength;
    // While the line still holds the head alone, a piece goes onto it however long it is, so no
    // fold follows the bare head.
    if (fits || lineLength_ == headLength_) {
        folded_ += piece.separator + piece.text;
        lineLength_ += piece.separator.size() + piece.text.size();
    } else {
        folded_ +=
            piece.separator.trimmed() + "\r\n " + piece.text; // the comma stays before the fold
        // The new line holds the fold's single space and the text; the separator's blanks are
        // dropped, so ", " leaves only "," before CR LF.
        lineLength_ = 1 + piece.text.size();
    }
}

QByteArray HeaderLine::Finish() {
    QByteArray& line = flatLength_ <= MaxLength ? flat_ : folded_;
    line += "\r\n";
    return std::move(line);
}

QByteArray HeaderLine::Build(const QByteArray& head, const QList<Piece>& pieces) {
    HeaderLine line(head);
    for (const Piece& piece : pieces)
        line.Add(piece);
    return line.Finish();
}

} // namespace Qpx
