/*
 * Serves a held text line by line through a reader that views that text; ReadAll takes the rest
 * and moves the reader to the text's end.
 */
#include "foundation/TextStream.h"

#include <utility>

namespace Fundal {

// The reader views text_, so text_ must stay declared before lines_ to be filled before the view
// is made.
TextStream::TextStream(QString text) : text_(std::move(text)), lines_(text_) {}

QString TextStream::ReadAll() {
    QString rest = text_.mid(lines_.Position());
    lines_ = Platform::LineReader<QStringView>(QStringView(text_).last(0));
    return rest;
}

QString TextStream::ReadLine() {
    QStringView line;
    return lines_.Next(line) ? line.toString() : QString();
}

bool TextStream::AtEndOfStream() const {
    return lines_.AtEnd();
}

void TextStream::Close() {
    lines_ = Platform::LineReader<QStringView>(QStringView());
    text_.clear();
}

} // namespace Fundal
