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
    qsizetype end = pos_;
    while (end < text_.size() && text_.at(end) != u'\r' && text_.at(end) != u'\n')
        ++end;
    QString line = text_.mid(pos_, end - pos_);
    pos_ = end;
    const bool cr = pos_ < text_.size() && text_.at(pos_) == u'\r';
    pos_ += cr ? 1 : 0;
    if (pos_ < text_.size() && text_.at(pos_) == u'\n')
        ++pos_;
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
