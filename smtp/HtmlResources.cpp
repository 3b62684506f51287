#include "smtp/HtmlResources.h"

#include "smtp/PictureSource.h"

#include <QHash>
#include <QRegularExpression>

namespace Qpx {

namespace {

// An attribute value as the path it names: editors write "&" in every attribute as "&amp;",
// so a folder "A&B" would otherwise be looked for as "A&amp;B".
QString decodeReferences(QStringView value) {
    static const QRegularExpression reference(
        QStringLiteral("&(?:#(\\d+)|#[xX]([0-9a-fA-F]+)|(amp|quot|apos|lt|gt|nbsp));"));
    QString text;
    qsizetype from = 0;
    if (!value.contains(u'&'))
        return value.toString();
    for (auto it = reference.globalMatch(value); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        bool ok = false;
        char32_t code = 0;
        if (match.capturedStart(1) >= 0)
            code = match.captured(1).toUInt(&ok);
        else if (match.capturedStart(2) >= 0)
            code = match.captured(2).toUInt(&ok, 16);
        else {
            static const QHash<QString, char32_t> named = {{"amp", '&'},   {"quot", '"'},
                                                           {"apos", '\''}, {"lt", '<'},
                                                           {"gt", '>'},    {"nbsp", 0xA0}};
            code = named.value(match.captured(3));
            ok = true;
        }
        if (!ok || code == 0 || code > 0x10FFFF)
            continue;
        text += value.sliced(from, match.capturedStart() - from);
        text += QString::fromUcs4(&code, 1);
        from = match.capturedEnd();
    }
    return text + value.sliced(from);
}

// The first local value of the attribute in a tag of the name (any tag for an empty name)
// becomes cid:<cid>; its path, or "".
QString takeFirst(QString& html, QStringView tag, QStringView attribute, const QString& cid) {
    HtmlTokenizer tokens(html);
    while (const std::optional<HtmlTokenizer::Token> token = tokens.Next()) {
        const HtmlTokenizer::Attribute* value =
            token->kind == HtmlTokenizer::Kind::StartTag && (tag.isEmpty() || token->name == tag)
                ? token->Find(attribute)
                : nullptr;
        if (!value || value->start < 0)
            continue;
        const QString path = decodeReferences(value->value);
        if (!PictureSource::Of(path).Inline())
            return {};
        html.replace(value->start, value->length, QStringLiteral("cid:") + cid);
        return path;
    }
    return {};
}

} // namespace

QString HtmlResources::PictureId(int n) {
    return QStringLiteral("DEDODOVAVAVUVAZID") + QString::number(n).rightJustified(2, '0');
}

QString HtmlResources::PicturePath(const HtmlTokenizer::Token& tag,
                                   const HtmlTokenizer::Attribute** source) {
    const HtmlTokenizer::Attribute* src =
        tag.Is(HtmlTokenizer::Kind::StartTag, u"img") ? tag.Find(u"src") : nullptr;
    if (!src || src->start < 0)
        return {};
    const QString path = decodeReferences(src->value);
    if (!PictureSource::Of(path).Inline())
        return {};
    if (source)
        *source = src;
    return path;
}

QStringList HtmlResources::TakePictures(QString& html) {
    QStringList paths;
    QString rebuilt;
    qsizetype from = 0;
    HtmlTokenizer tokens(html);
    while (const std::optional<HtmlTokenizer::Token> token = tokens.Next()) {
        const HtmlTokenizer::Attribute* src = nullptr;
        const QString path = PicturePath(*token, &src);
        if (path.isEmpty())
            continue;
        rebuilt += QStringView(html).sliced(from, src->start - from);
        rebuilt += QStringLiteral("cid:") + PictureId(int(paths.size()));
        paths << path;
        from = src->start + src->length;
    }
    html = rebuilt + QStringView(html).sliced(from);
    return paths;
}

QString HtmlResources::TakeBackground(QString& html) {
    return takeFirst(html, {}, u"background", QStringLiteral("QPXBACKGROUNDPICTURE"));
}

QString HtmlResources::TakeSound(QString& html) {
    return takeFirst(html, u"bgsound", u"src", QStringLiteral("QPXBACKGROUNDSOUND"));
}

} // namespace Qpx
