#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace Platform {

// The one rule by which every reader of this system ends a line: at CR LF, at LF or at a lone
// CR. A line end after the last line starts no line of its own. Works on decoded text and on
// the bytes of an ASCII-compatible encoding alike, and hands out views: no line is copied.
template <typename View> class LineReader {
public:
    explicit LineReader(View text) : text_(text) {}

    // The next line without its end; false when no line is left.
    bool Next(View& line) {
        if (pos_ >= text_.size())
            return false;
        const qsizetype end = NextEnd();
        line = text_.sliced(pos_, end - pos_);
        pos_ = end;
        if (end < text_.size())
            pos_ += Unit(end) == '\r' && end + 1 < text_.size() && Unit(end + 1) == '\n' ? 2 : 1;
        return true;
    }

    bool AtEnd() const { return pos_ >= text_.size(); }
    // Where the next line starts.
    qsizetype Position() const { return pos_; }

private:
    char16_t Unit(qsizetype i) const {
        if constexpr (std::is_same_v<View, QByteArrayView>)
            return char16_t(uchar(text_[i]));
        else
            return text_[i].unicode();
    }

    // The position of the next CR or LF at or after pos_, or the end of the text. Each kind is
    // searched for again only once the cursor has passed its last hit, so the text is scanned
    // once.
    qsizetype NextEnd() {
        if (nextCr_ < pos_)
            nextCr_ = Find('\r');
        if (nextLf_ < pos_)
            nextLf_ = Find('\n');
        return std::min(nextCr_, nextLf_);
    }

    qsizetype Find(char c) const {
        if constexpr (std::is_same_v<View, QByteArrayView>) {
            const void* hit = std::memchr(text_.data() + pos_, c, size_t(text_.size() - pos_));
            return hit ? static_cast<const char*>(hit) - text_.data() : text_.size();
        } else {
            const qsizetype hit = text_.indexOf(QChar::fromLatin1(c), pos_);
            return hit < 0 ? text_.size() : hit;
        }
    }

    View text_;
    qsizetype pos_ = 0;
    qsizetype nextCr_ = -1;
    qsizetype nextLf_ = -1;
};

} // namespace Platform
