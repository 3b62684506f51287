/*
 * Reads HTML tokens to find inline resources and rewrites each found attribute value as a cid:
 * reference. The resources are the img sources, the first background attribute and the first
 * bgsound source. DocumentBase follows the first <base href>, so sources that come after it
 * resolve against that base. Each value is decoded with CharacterReferences before PictureSource
 * judges whether it goes inline.
 */
#include "smtp/HtmlResources.h"

#include "smtp/CharacterReferences.h"

namespace Qpx {

namespace {

// The inline source an attribute names, or none.
std::optional<PictureSource> inlineSource(const HtmlTokenizer::Attribute* value, const QUrl& base) {
    // A negative start marks an attribute written without "=" and a value.
    if (!value || value->start < 0)
        return std::nullopt;
    PictureSource source = PictureSource::Of(CharacterReferences::InAttribute(value->value), base);
    if (!source.Inline())
        return std::nullopt;
    return source;
}

// The first local value of the attribute in a tag of the name (any tag for an empty name)
// becomes cid:<cid>; its source.
std::optional<PictureSource> takeFirst(QString& html, QStringView tag, QStringView attribute,
                                       const QString& cid) {
    DocumentBase base;
    HtmlTokenizer tokens(html);
    while (const std::optional<HtmlTokenizer::Token> token = tokens.Next()) {
        base.Read(*token);
        // An SVG or MathML element loads no background or sound.
        const HtmlTokenizer::Attribute* value = token->kind == HtmlTokenizer::Kind::StartTag &&
                                                        !token->foreign &&
                                                        (tag.isEmpty() || token->name == tag)
                                                    ? token->Find(attribute)
                                                    : nullptr;
        if (!value || value->start < 0)
            continue;
        std::optional<PictureSource> source = inlineSource(value, base.Url());
        // start and length span the value together with its quotes, so the cid: reference stands
        // unquoted. The loop ends right after this, so the tokenizer never reads the changed text.
        if (source)
            html.replace(value->start, value->length, QStringLiteral("cid:") + cid);
        // Returns at the first matching tag that has a value, inline or not, so a later tag with
        // the same attribute is never looked at.
        return source;
    }
    return std::nullopt;
}

} // namespace

QString HtmlResources::PictureId(int n) {
    // n is padded to at least two digits: 3 gives "03", while 123 stays "123".
    return QStringLiteral("DEDODOVAVAVUVAZID") + QString::number(n).rightJustified(2, '0');
}

void DocumentBase::Read(const HtmlTokenizer::Token& token) {
    const HtmlTokenizer::Attribute* href =
        !fixed_ && token.Is(HtmlTokenizer::Kind::StartTag, u"base") && !token.foreign
            ? token.Find(u"href")
            : nullptr;
    if (!href)
        return;
    // fixed_ is set before the href is judged, so only the first <base href> counts, even when
    // that one is rejected.
    fixed_ = true;
    // A browser takes no base it cannot parse, nor a data: or javascript: one.
    const QUrl base = PictureSource::Url(CharacterReferences::InAttribute(href->value),
                                         PictureSource::PageBase());
    const QString scheme = base.scheme();
    if (base.isValid() && !scheme.isEmpty() && scheme != u"data" && scheme != u"javascript")
        url_ = base;
}

std::optional<PictureSource> HtmlResources::Picture(const HtmlTokenizer::Token& tag,
                                                    const QUrl& base,
                                                    const HtmlTokenizer::Attribute** source) {
    const HtmlTokenizer::Attribute* src =
        tag.Is(HtmlTokenizer::Kind::StartTag, u"img") ? tag.Find(u"src") : nullptr;
    std::optional<PictureSource> picture = inlineSource(src, base);
    if (picture && source)
        *source = src;
    return picture;
}

QList<PictureSource> HtmlResources::TakePictures(QString& html) {
    DocumentBase base;
    QList<PictureSource> pictures;
    QString rebuilt;
    qsizetype from = 0;
    HtmlTokenizer tokens(html);
    while (const std::optional<HtmlTokenizer::Token> token = tokens.Next()) {
        base.Read(*token);
        const HtmlTokenizer::Attribute* src = nullptr;
        std::optional<PictureSource> picture = Picture(*token, base.Url(), &src);
        if (!picture)
            continue;
        // html stays unchanged until the loop ends, so the positions in later tokens still refer
        // to it. This step copies the text between the previous replaced value and this one.
        rebuilt += QStringView(html).sliced(from, src->start - from);
        // The number is taken before the append, so the ids count from 00 in document order and
        // match the indexes of the returned list.
        rebuilt += QStringLiteral("cid:") + PictureId(int(pictures.size()));
        pictures << std::move(*picture);
        from = src->start + src->length;
    }
    // Adds the text after the last replaced value; with no pictures, html ends up unchanged.
    html = rebuilt + QStringView(html).sliced(from);
    return pictures;
}

std::optional<PictureSource> HtmlResources::TakeBackground(QString& html) {
    // An empty tag name lets the background attribute count on any start tag.
    return takeFirst(html, {}, u"background", QStringLiteral("QPXBACKGROUNDPICTURE"));
}

std::optional<PictureSource> HtmlResources::TakeSound(QString& html) {
    return takeFirst(html, u"bgsound", u"src", QStringLiteral("QPXBACKGROUNDSOUND"));
}

} // namespace Qpx
