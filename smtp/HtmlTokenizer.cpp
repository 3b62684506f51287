#include "smtp/HtmlTokenizer.h"

namespace Qpx {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool rawText(const QString& name) {
    static const QStringList names{"script", "style",   "textarea", "title",    "xmp",
                                   "iframe", "noembed", "noframes", "plaintext"};
    return names.contains(name);
}

} // namespace

const HtmlTokenizer::Attribute* HtmlTokenizer::Token::Find(QStringView attribute) const {
    for (const Attribute& a : attributes)
        if (a.name.compare(attribute, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

std::optional<HtmlTokenizer::Token> HtmlTokenizer::Next() {
    const qsizetype size = html_.size();
    if (!rawText_.isEmpty()) {
        const qsizetype end = rawText_ == u"plaintext" ? size : rawTextEnd(at_);
        rawText_.clear();
        if (end > at_) {
            Token text{Kind::Text, {}, {}, at_, end - at_};
            at_ = end;
            return text;
        }
    }
    if (at_ >= size)
        return std::nullopt;
    if (std::optional<Token> token = markup(at_)) {
        at_ += token->length;
        if (token->kind == Kind::StartTag && rawText(token->name))
            rawText_ = token->name;
        return token;
    }
    // Text up to the next "<", which may start markup.
    const qsizetype next = html_.indexOf(u'<', at_ + 1);
    const qsizetype end = next < 0 ? size : next;
    Token text{Kind::Text, {}, {}, at_, end - at_};
    at_ = end;
    return text;
}

// The comment, declaration or tag that starts at html_[at]; none when "<" starts none.
std::optional<HtmlTokenizer::Token> HtmlTokenizer::markup(qsizetype at) const {
    const QStringView rest = QStringView(html_).sliced(at);
    if (rest.size() < 2 || rest[0] != u'<')
        return std::nullopt;
    Token token;
    token.start = at;
    if (rest.startsWith(u"<!--")) {
        const qsizetype close = html_.indexOf(QStringLiteral("-->"), at + 4);
        token.kind = Kind::Comment;
        token.length = (close < 0 ? html_.size() : close + 3) - at;
        return token;
    }
    if (rest[1] == u'!' || rest[1] == u'?') {
        const qsizetype close = html_.indexOf(u'>', at + 2);
        token.kind = Kind::Comment;
        token.length = (close < 0 ? html_.size() : close + 1) - at;
        return token;
    }
    const bool end = rest[1] == u'/';
    const qsizetype nameAt = at + (end ? 2 : 1);
    if (nameAt >= html_.size() || !isAsciiLetter(html_[nameAt]))
        return std::nullopt;
    token.kind = end ? Kind::EndTag : Kind::StartTag;
    token.length = tagEnd(nameAt, &token) - at;
    return token;
}

// Reads a tag's name and attributes from its name on; where the tag ends, past its ">".
qsizetype HtmlTokenizer::tagEnd(qsizetype at, Token* token) const {
    const qsizetype size = html_.size();
    qsizetype pos = at;
    while (pos < size && !isBlank(html_[pos]) && html_[pos] != u'/' && html_[pos] != u'>')
        ++pos;
    token->name = html_.sliced(at, pos - at).toLower();
    while (pos < size) {
        while (pos < size && (isBlank(html_[pos]) || html_[pos] == u'/'))
            ++pos;
        if (pos >= size)
            break;
        if (html_[pos] == u'>')
            return pos + 1;
        Attribute attribute;
        const qsizetype nameAt = pos++; // a first "=" belongs to the name
        while (pos < size && !isBlank(html_[pos]) && html_[pos] != u'/' && html_[pos] != u'>' &&
               html_[pos] != u'=')
            ++pos;
        attribute.name = QStringView(html_).sliced(nameAt, pos - nameAt);
        qsizetype after = pos;
        while (after < size && isBlank(html_[after]))
            ++after;
        if (after < size && html_[after] == u'=') {
            pos = after + 1;
            while (pos < size && isBlank(html_[pos]))
                ++pos;
            attribute.start = pos;
            if (pos < size && (html_[pos] == u'"' || html_[pos] == u'\'')) {
                const qsizetype close = html_.indexOf(html_[pos], pos + 1);
                const qsizetype valueEnd = close < 0 ? size : close;
                attribute.value = QStringView(html_).sliced(pos + 1, valueEnd - pos - 1);
                pos = close < 0 ? size : close + 1;
            } else {
                while (pos < size && !isBlank(html_[pos]) && html_[pos] != u'>')
                    ++pos;
                attribute.value = QStringView(html_).sliced(attribute.start, pos - attribute.start);
            }
            attribute.length = pos - attribute.start;
        }
        token->attributes.append(std::move(attribute));
    }
    return size;
}

// Where the raw text that starts at `from` ends: at its element's end tag, or the end.
qsizetype HtmlTokenizer::rawTextEnd(qsizetype from) const {
    const qsizetype size = html_.size();
    for (qsizetype at = html_.indexOf(QStringLiteral("</"), from); at >= 0;
         at = html_.indexOf(QStringLiteral("</"), at + 2)) {
        const qsizetype after = at + 2 + rawText_.size();
        if (after <= size &&
            QStringView(html_)
                    .sliced(at + 2, rawText_.size())
                    .compare(rawText_, Qt::CaseInsensitive) == 0 &&
            (after == size || isBlank(html_[after]) || html_[after] == u'/' ||
             html_[after] == u'>'))
            return at;
    }
    return size;
}

} // namespace Qpx
