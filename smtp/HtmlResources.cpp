#include "smtp/HtmlResources.h"

#include <QHash>
#include <QRegularExpression>

namespace Qpx {

namespace {

// A tag with the given name (any tag for ".") and an attribute value in it: double-quoted,
// single-quoted or bare.
QRegularExpression attributeInTag(const QString& tag, const QString& attribute) {
    return QRegularExpression(
        QStringLiteral(
            R"re(<(?:%1)\b[^>]*?(?<=[\s"'])%2\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>"']+)))re")
            .arg(tag, attribute),
        QRegularExpression::CaseInsensitiveOption);
}

struct Value {
    qsizetype start = -1; // the value with its quotes
    qsizetype length = 0;
    QString text;
};

// An attribute value as the path it names: editors write "&" in every attribute as "&amp;",
// so a folder "A&B" would otherwise be looked for as "A&amp;B".
QString decodeReferences(const QString& value) {
    static const QRegularExpression reference(
        QStringLiteral("&(?:#(\\d+)|#[xX]([0-9a-fA-F]+)|(amp|quot|apos|lt|gt|nbsp));"));
    QString text;
    qsizetype from = 0;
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
        text += QStringView(value).sliced(from, match.capturedStart() - from);
        text += QString::fromUcs4(&code, 1);
        from = match.capturedEnd();
    }
    return text + QStringView(value).sliced(from);
}

Value valueOf(const QRegularExpressionMatch& match) {
    for (int group = 1; group <= 3; ++group) {
        if (match.capturedStart(group) >= 0) {
            const bool quoted = group < 3;
            return {match.capturedStart(group) - (quoted ? 1 : 0),
                    match.capturedLength(group) + (quoted ? 2 : 0),
                    decodeReferences(match.captured(group))};
        }
    }
    return {};
}

// Replaces the first local value the expression finds; its path, or "".
QString takeFirst(QString& html, const QRegularExpression& expression, const QString& cid) {
    const Value value = valueOf(expression.match(html));
    if (value.start < 0 || value.text.isEmpty() || HtmlResources::IsRemote(value.text))
        return {};
    html.replace(value.start, value.length, QStringLiteral("cid:") + cid);
    return value.text;
}

} // namespace

QString HtmlResources::PictureId(int n) {
    return QStringLiteral("DEDODOVAVAVUVAZID") + QString::number(n).rightJustified(2, '0');
}

bool HtmlResources::IsRemote(const QString& source) {
    static const QRegularExpression remote(QStringLiteral(R"(^\s*(https?:|cid:|data:|//))"),
                                           QRegularExpression::CaseInsensitiveOption);
    return remote.match(source).hasMatch();
}

QStringList HtmlResources::TakePictures(QString& html) {
    static const QRegularExpression picture = attributeInTag(QStringLiteral("img"), "src");
    QStringList paths;
    QString rebuilt;
    qsizetype from = 0;
    for (auto it = picture.globalMatch(html); it.hasNext();) {
        const Value value = valueOf(it.next());
        if (value.text.isEmpty() || IsRemote(value.text))
            continue;
        rebuilt += QStringView(html).sliced(from, value.start - from);
        rebuilt += QStringLiteral("cid:") + PictureId(int(paths.size()));
        paths << value.text;
        from = value.start + value.length;
    }
    html = rebuilt + QStringView(html).sliced(from);
    return paths;
}

QString HtmlResources::TakeBackground(QString& html) {
    static const QRegularExpression background =
        attributeInTag(QStringLiteral("[a-z][\\w-]*"), QStringLiteral("background"));
    return takeFirst(html, background, QStringLiteral("QPXBACKGROUNDPICTURE"));
}

QString HtmlResources::TakeSound(QString& html) {
    static const QRegularExpression sound = attributeInTag(QStringLiteral("bgsound"), "src");
    return takeFirst(html, sound, QStringLiteral("QPXBACKGROUNDSOUND"));
}

} // namespace Qpx
