#include "foundation/TextStream.h"

#include <utility>

namespace Fundal {

TextStream::TextStream(QString text) : text_(std::move(text)) {}

QString TextStream::ReadAll() {
    QString rest = text_.mid(pos_);
    pos_ = text_.size();
    return rest;
}

QString TextStream::ReadLine() {
    const qsizetype end = text_.indexOf(u'\n', pos_);
    const qsizetype stop = end < 0 ? text_.size() : end;
    QString line = text_.mid(pos_, stop - pos_);
    if (line.endsWith(u'\r') && end >= 0)
        line.chop(1);
    pos_ = end < 0 ? text_.size() : end + 1;
    return line;
}

bool TextStream::AtEndOfStream() const {
    return pos_ >= text_.size();
}

void TextStream::Close() {
    text_.clear();
    pos_ = 0;
}

} // namespace Fundal
