#include "smtp/HtmlTokenizer.h"

#include <algorithm>

namespace Qpx {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Ends a tag name where the tokenizer's name states end it.
bool endsName(QChar c) {
    return isBlank(c) || c == u'/' || c == u'>';
}

QChar asciiLower(QChar c) {
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c;
}

// Browsers fold only ASCII letters: "ſrc" or "bac\u212Aground" (Kelvin sign) name no attribute
// they know.
bool equalsAscii(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

QString asciiLowered(QStringView text) {
    QString lowered(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        lowered[i] = asciiLower(text[i]);
    return lowered;
}

bool isOneOf(const QString& name, std::initializer_list<QStringView> names) {
    for (QStringView n : names)
        if (name == n)
            return true;
    return false;
}

bool rawText(const QString& name) {
    return isOneOf(name, {u"script", u"style", u"textarea", u"title", u"xmp", u"iframe", u"noembed",
                          u"noframes", u"plaintext"});
}

bool tableTag(const QString& name) {
    return isOneOf(name, {u"caption", u"table", u"tbody", u"tfoot", u"thead", u"tr", u"td", u"th"});
}

// A start tag after which a frameset no longer takes the body's place.
bool endsFramesetChance(const HtmlTokenizer::Token& tag) {
    if (tag.name == u"input") {
        const HtmlTokenizer::Attribute* type = tag.Find(u"type");
        return !type || !equalsAscii(type->value, u"hidden");
    }
    return isOneOf(tag.name, {u"body",   u"pre",      u"listing", u"li",     u"dd",     u"dt",
                              u"button", u"applet",   u"marquee", u"object", u"table",  u"area",
                              u"br",     u"embed",    u"img",     u"image",  u"keygen", u"wbr",
                              u"hr",     u"textarea", u"xmp",     u"iframe", u"select"});
}

// Start tags that end foreign content and are read as HTML's.
bool leavesForeign(const HtmlTokenizer::Token& tag) {
    if (tag.name == u"font")
        return tag.Find(u"color") || tag.Find(u"face") || tag.Find(u"size");
    return isOneOf(tag.name,
                   {u"b",      u"big",    u"blockquote", u"body",    u"br",    u"center", u"code",
                    u"dd",     u"div",    u"dl",         u"dt",      u"em",    u"embed",  u"h1",
                    u"h2",     u"h3",     u"h4",         u"h5",      u"h6",    u"head",   u"hr",
                    u"i",      u"img",    u"li",         u"listing", u"menu",  u"meta",   u"nobr",
                    u"ol",     u"p",      u"pre",        u"ruby",    u"s",     u"small",  u"span",
                    u"strong", u"strike", u"sub",        u"sup",     u"table", u"tt",     u"u",
                    u"ul",     u"var"});
}

} // namespace

// Where the tree builder reads the start tags inside a foreign element as HTML's.
HtmlTokenizer::Point HtmlTokenizer::PointOf(const Token& tag, bool svg) {
    if (svg)
        return isOneOf(tag.name, {u"foreignobject", u"desc", u"title"}) ? Point::Html : Point::None;
    if (isOneOf(tag.name, {u"mi", u"mo", u"mn", u"ms", u"mtext"}))
        return Point::MathText;
    const Attribute* encoding = tag.name == u"annotation-xml" ? tag.Find(u"encoding") : nullptr;
    return encoding && (equalsAscii(encoding->value, u"text/html") ||
                        equalsAscii(encoding->value, u"application/xhtml+xml"))
               ? Point::Html
               : Point::None;
}

namespace {

bool voidElement(const QString& name) {
    return isOneOf(name, {u"area", u"base", u"basefont", u"bgsound", u"br", u"col", u"embed",
                          u"frame", u"hr", u"img", u"input", u"keygen", u"link", u"meta", u"param",
                          u"source", u"track", u"wbr"});
}

} // namespace

const HtmlTokenizer::Attribute* HtmlTokenizer::Token::Find(QStringView attribute) const {
    for (const Attribute& a : attributes)
        if (equalsAscii(a.name, attribute))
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
        build(*token);
        if (token->kind == Kind::StartTag && !token->foreign && rawText(token->name))
            rawText_ = token->name;
        return token;
    }
    // Text up to the next "<", which may start markup.
    const qsizetype next = html_.indexOf(u'<', at_ + 1);
    const qsizetype end = next < 0 ? size : next;
    Token text{Kind::Text, {}, {}, at_, end - at_};
    at_ = end;
    build(text);
    return text;
}

// The comment, declaration or tag that starts at html_[at]; none when "<" starts none.
std::optional<HtmlTokenizer::Token> HtmlTokenizer::markup(qsizetype at) const {
    const qsizetype size = html_.size();
    if (at + 1 >= size || html_[at] != u'<')
        return std::nullopt;
    Token token;
    token.start = at;
    token.kind = Kind::Comment;
    const QChar next = html_[at + 1];
    // Up to the first ">": a declaration, "<?...", or "</" and no name (a bogus comment).
    const auto toClose = [&](qsizetype from) {
        const qsizetype close = html_.indexOf(u'>', from);
        return (close < 0 ? size : close + 1) - at;
    };
    if (QStringView(html_).sliced(at).startsWith(u"<!--")) {
        token.length = commentEnd(at) - at;
        return token;
    }
    if (inForeignContent() && QStringView(html_).sliced(at).startsWith(u"<![CDATA[")) {
        const qsizetype close = html_.indexOf(QStringLiteral("]]>"), at + 9);
        token.kind = Kind::Text;
        token.length = (close < 0 ? size : close + 3) - at;
        return token;
    }
    if (next == u'!' || next == u'?') {
        token.length = toClose(at + 2);
        return token;
    }
    const bool end = next == u'/';
    const qsizetype nameAt = at + (end ? 2 : 1);
    if (end && nameAt < size && !isAsciiLetter(html_[nameAt])) {
        token.length = html_[nameAt] == u'>' ? 3 : toClose(nameAt);
        return token;
    }
    if (nameAt >= size || !isAsciiLetter(html_[nameAt]))
        return std::nullopt;
    token.kind = end ? Kind::EndTag : Kind::StartTag;
    if (!readTag(nameAt, &token)) {
        // Cut off by the end of the text: the browser makes nothing of it.
        token.kind = Kind::Dropped;
        token.attributes.clear();
        token.length = size - at;
    }
    return token;
}

// Where the comment that starts with "<!--" at html_[at] ends: past "-->" or "--!>", or past
// "<!-->" and "<!--->" at once.
qsizetype HtmlTokenizer::commentEnd(qsizetype at) const {
    const qsizetype size = html_.size();
    const qsizetype body = at + 4;
    if (body < size && html_[body] == u'>')
        return body + 1;
    if (body + 1 < size && html_[body] == u'-' && html_[body + 1] == u'>')
        return body + 2;
    qsizetype end = size;
    if (const qsizetype close = html_.indexOf(QStringLiteral("-->"), body); close >= 0)
        end = close + 3;
    if (const qsizetype bang = html_.indexOf(QStringLiteral("--!>"), body);
        bang >= 0 && bang + 4 < end)
        end = bang + 4;
    return end;
}

// Reads a tag's name and attributes from its name on, as the tokenizer's tag, attribute and
// self-closing states do. False when the text ends inside the tag.
bool HtmlTokenizer::readTag(qsizetype at, Token* token) const {
    const qsizetype size = html_.size();
    qsizetype pos = at;
    while (pos < size && !endsName(html_[pos]))
        ++pos;
    token->name = asciiLowered(QStringView(html_).sliced(at, pos - at));
    const auto ends = [&](qsizetype close) {
        token->length = close + 1 - token->start;
        return true;
    };
    for (;;) {
        for (; pos < size && (isBlank(html_[pos]) || html_[pos] == u'/'); ++pos)
            if (html_[pos] == u'/' && pos + 1 < size && html_[pos + 1] == u'>') {
                token->selfClosing = true;
                return ends(pos + 1);
            }
        if (pos >= size)
            return false;
        if (html_[pos] == u'>')
            return ends(pos);
        Attribute attribute;
        const qsizetype nameAt = pos++; // a first "=" belongs to the name
        while (pos < size && !endsName(html_[pos]) && html_[pos] != u'=')
            ++pos;
        attribute.name = QStringView(html_).sliced(nameAt, pos - nameAt);
        while (pos < size && isBlank(html_[pos]))
            ++pos;
        if (pos < size && html_[pos] == u'=') {
            ++pos;
            while (pos < size && isBlank(html_[pos]))
                ++pos;
            if (pos >= size)
                return false;
            attribute.start = pos;
            if (html_[pos] == u'"' || html_[pos] == u'\'') {
                const qsizetype close = html_.indexOf(html_[pos], pos + 1);
                if (close < 0)
                    return false;
                attribute.value = QStringView(html_).sliced(pos + 1, close - pos - 1);
                pos = close + 1;
            } else {
                while (pos < size && !isBlank(html_[pos]) && html_[pos] != u'>')
                    ++pos;
                if (pos >= size)
                    return false;
                attribute.value = QStringView(html_).sliced(attribute.start, pos - attribute.start);
            }
            attribute.length = pos - attribute.start;
        }
        token->attributes.append(std::move(attribute));
    }
}

// Where the raw text that starts at `from` ends: at its element's end tag, or the end.
qsizetype HtmlTokenizer::rawTextEnd(qsizetype from) const {
    if (rawText_ == u"script")
        return scriptEnd(from);
    const qsizetype size = html_.size();
    const qsizetype length = rawText_.size();
    for (qsizetype at = html_.indexOf(QStringLiteral("</"), from); at >= 0;
         at = html_.indexOf(QStringLiteral("</"), at + 2)) {
        const qsizetype after = at + 2 + length;
        if (after < size && equalsAscii(QStringView(html_).sliced(at + 2, length), rawText_) &&
            endsName(html_[after]))
            return at;
    }
    return size;
}

// Where a script's text ends, as the tokenizer's script data states find it: at "</script",
// except inside "<!--" ... "-->" after a "<script" there, where that end tag ends only the inner
// script's double-escaped text.
qsizetype HtmlTokenizer::scriptEnd(qsizetype from) const {
    const qsizetype size = html_.size();
    // The letters after at and where they end; whether they are "script" followed by a name end.
    const auto scriptName = [&](qsizetype at, qsizetype* after) {
        qsizetype pos = at;
        while (pos < size && isAsciiLetter(html_[pos]))
            ++pos;
        *after = pos;
        return pos < size && endsName(html_[pos]) &&
               equalsAscii(QStringView(html_).sliced(at, pos - at), u"script");
    };
    enum class State { Data, Escaped, DoubleEscaped } state = State::Data;
    int dashes = 0; // the "-" just read in an escaped state, up to two
    for (qsizetype at = from; at < size;) {
        const QChar c = html_[at];
        const QChar next = at + 1 < size ? html_[at + 1] : QChar();
        qsizetype after = 0;
        if (state == State::Data) {
            if (c == u'<' && next == u'/' && scriptName(at + 2, &after))
                return at;
            if (c == u'<' && next == u'!' && QStringView(html_).sliced(at).startsWith(u"<!--")) {
                state = State::Escaped;
                dashes = 2;
                at += 4;
            } else {
                ++at;
            }
            continue;
        }
        if (c == u'-') {
            dashes = std::min(dashes + 1, 2);
            ++at;
            continue;
        }
        const bool closes = c == u'>' && dashes == 2;
        dashes = 0;
        if (closes) {
            state = State::Data;
            ++at;
        } else if (c != u'<') {
            ++at;
        } else if (state == State::Escaped && next == u'/') {
            if (scriptName(at + 2, &after))
                return at;
            at += 2;
        } else if (state == State::Escaped && isAsciiLetter(next)) {
            if (scriptName(at + 1, &after))
                state = State::DoubleEscaped;
            at = after;
        } else if (state == State::DoubleEscaped && next == u'/') {
            if (scriptName(at + 2, &after))
                state = State::Escaped;
            at = std::max(after, at + 2);
        } else {
            ++at;
        }
    }
    return size;
}

bool HtmlTokenizer::inForeignContent() const {
    return !foreign_.isEmpty() && foreign_.last().space != Space::Html;
}

// The tree builder's rules for a tag whose current node is an SVG or MathML element; false when
// the tag is read by the HTML rules instead.
bool HtmlTokenizer::buildForeign(Token& token) {
    const Open& current = foreign_.last();
    if (current.space == Space::Html)
        return false;
    if (token.kind == Kind::StartTag) {
        if (current.point == Point::Html ||
            (current.point == Point::MathText &&
             !isOneOf(token.name, {u"mglyph", u"malignmark"})) ||
            (current.name == u"annotation-xml" && token.name == u"svg"))
            return false;
        if (leavesForeign(token)) {
            while (!foreign_.isEmpty() && foreign_.last().space != Space::Html &&
                   foreign_.last().point == Point::None)
                foreign_.removeLast();
            return false;
        }
        token.foreign = true;
        if (!token.selfClosing)
            foreign_.append(
                {token.name, current.space, PointOf(token, current.space == Space::Svg)});
        return true;
    }
    for (qsizetype i = foreign_.size() - 1; i >= 0 && foreign_[i].space != Space::Html; --i) {
        if (foreign_[i].name == token.name) {
            token.foreign = true;
            foreign_.resize(i);
            return true;
        }
    }
    // An end tag of an element around the svg or math closes them with it; these close none.
    if (!isOneOf(token.name, {u"body", u"html", u"p", u"br"})) {
        qsizetype i = foreign_.size() - 1;
        while (i >= 0 && foreign_[i].space != Space::Html)
            --i;
        foreign_.resize(i + 1);
    }
    return false;
}

// Keeps the elements opened by the HTML rules inside foreign content, and opens svg and math.
void HtmlTokenizer::openHtml(Token& token) {
    const QString& name = token.name;
    if (name == u"svg" || name == u"math") {
        token.foreign = true;
        if (!token.selfClosing)
            foreign_.append({name, name == u"svg" ? Space::Svg : Space::Math, Point::None});
    } else if (!foreign_.isEmpty() && !voidElement(name)) {
        foreign_.append({name, Space::Html, Point::None});
    }
}

// Follows the browser's tree builder as far as it decides which tags make elements: inside a
// select only its own tags do, in a frameset only frames; a frameset takes the body's place
// only while nothing of a body has come; svg and math hold foreign elements.
void HtmlTokenizer::build(Token& token) {
    if (token.kind == Kind::Text) {
        const QStringView text = QStringView(html_).sliced(token.start, token.length);
        if (std::any_of(text.begin(), text.end(), [](QChar c) { return !isBlank(c); }))
            framesetOk_ = false;
        return;
    }
    if (token.kind != Kind::StartTag && token.kind != Kind::EndTag)
        return;
    if (!foreign_.isEmpty() && buildForeign(token))
        return;
    if (token.name == u"image" && token.kind == Kind::StartTag)
        token.name = QStringLiteral("img");
    const bool start = token.kind == Kind::StartTag;
    const QString& name = token.name;
    if (inFrameset_) {
        if (!isOneOf(name, {u"frameset", u"frame", u"noframes", u"html"}))
            token.kind = Kind::Dropped;
        return;
    }
    if (inSelect_) {
        const bool closes = name == u"select" ||
                            (start && isOneOf(name, {u"input", u"keygen", u"textarea"})) ||
                            (tables_ > 0 && tableTag(name));
        if (closes) {
            inSelect_ = false;
            if (name == u"select") {
                if (start)
                    token.kind = Kind::Dropped; // a select in a select only ends the first
                return;
            }
        } else {
            if (!isOneOf(name, {u"option", u"optgroup", u"script", u"html"}))
                token.kind = Kind::Dropped;
            return;
        }
    }
    if (!start) {
        for (qsizetype i = foreign_.size() - 1; i >= 0 && foreign_[i].space == Space::Html; --i)
            if (foreign_[i].name == name) {
                foreign_.resize(i);
                break;
            }
        if (name == u"table" && tables_ > 0)
            --tables_;
        else if (name == u"br")
            framesetOk_ = false; // taken for a <br>
        return;
    }
    if (name == u"frameset") {
        if (framesetOk_)
            inFrameset_ = true;
        else
            token.kind = Kind::Dropped;
        return;
    }
    if (name == u"table")
        ++tables_;
    else if (name == u"select")
        inSelect_ = true;
    if (endsFramesetChance(token))
        framesetOk_ = false;
    openHtml(token);
}

} // namespace Qpx
