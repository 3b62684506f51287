#include "mailcore/sending/VisiblePictures.h"

#include "smtp/HtmlResources.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

#include <algorithm>

namespace Mailcore {

namespace {

struct Tag {
    QString name; // lower case; empty for a comment or a declaration
    bool end = false;
    QHash<QString, QString> attributes; // names in lower case
    qsizetype start = 0;
    qsizetype length = 0;
};

const QRegularExpression& hidingDeclaration() {
    static const QRegularExpression hiding(
        QStringLiteral(R"((?:^|[;{\s])(?:display\s*:\s*none|visibility\s*:\s*(?:hidden|collapse))"
                       R"(|opacity\s*:\s*0*\.?0*\s*(?:[;}!]|$)|(?:max-)?(?:width|height)\s*:\s*)"
                       R"((?:0*\.?0*|0*1)(?:px|%|em|rem|pt)?\s*(?:[;}!]|$)))"),
        QRegularExpression::CaseInsensitiveOption);
    return hiding;
}

bool tinySize(const QString& value) {
    static const QRegularExpression tiny(QStringLiteral(R"(^\s*(?:0*\.?0*|0*1)\s*(?:px|%)?\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return tiny.match(value).hasMatch();
}

bool hides(const Tag& tag) {
    const auto& a = tag.attributes;
    return a.contains(QStringLiteral("hidden")) ||
           (a.contains(QStringLiteral("width")) && tinySize(a.value(QStringLiteral("width")))) ||
           (a.contains(QStringLiteral("height")) && tinySize(a.value(QStringLiteral("height")))) ||
           hidingDeclaration().match(a.value(QStringLiteral("style"))).hasMatch();
}

// Reads the tag that starts at html[at] == '<': a start or end tag with its attributes (quoted
// values may hold ">"), or a comment or declaration as a tag without a name.
Tag readTag(const QString& html, qsizetype at) {
    Tag tag;
    tag.start = at;
    if (QStringView(html).sliced(at).startsWith(u"<!--")) {
        const qsizetype close = html.indexOf(QStringLiteral("-->"), at + 4);
        tag.length = (close < 0 ? html.size() : close + 3) - at;
        return tag;
    }
    static const QRegularExpression head(QStringLiteral(R"(\G<(/?)([a-zA-Z][^\s/>]*))"));
    static const QRegularExpression attribute(QStringLiteral(
        R"re(\G[\s/]*(?:([^\s"'>/=]+)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]*)))?)?)re"));
    const QRegularExpressionMatch name = head.match(html, at);
    qsizetype pos = at + 1;
    if (name.hasMatch()) {
        tag.end = !name.captured(1).isEmpty();
        tag.name = name.captured(2).toLower();
        pos = name.capturedEnd();
        while (pos < html.size() && html[pos] != u'>') {
            const QRegularExpressionMatch attr = attribute.match(html, pos);
            if (!attr.hasMatch() || attr.capturedLength() == 0) {
                ++pos; // a stray quote
                continue;
            }
            if (attr.capturedStart(1) >= 0) {
                QString value;
                for (int group = 2; group <= 4; ++group)
                    if (attr.capturedStart(group) >= 0)
                        value = attr.captured(group);
                tag.attributes.insert(attr.captured(1).toLower(), value);
            }
            pos = attr.capturedEnd();
        }
    } else {
        pos = html.indexOf(u'>', at + 1);
        pos = pos < 0 ? html.size() : pos;
    }
    tag.length = qMin(pos + 1, html.size()) - at;
    return tag;
}

bool voidElement(const QString& name) {
    static const QStringList names{"area",  "base",   "bgsound", "br",     "col",  "embed",
                                   "hr",    "img",    "input",   "keygen", "link", "meta",
                                   "param", "source", "track",   "wbr"};
    return names.contains(name);
}

// Elements whose content is not shown as part of the body.
bool showsNothing(const QString& name) {
    static const QStringList names{"head",     "title", "script", "style", "template",
                                   "textarea", "xmp",   "iframe", "object"};
    return names.contains(name);
}

bool hidingStyleSheet(const QString& html) {
    static const QRegularExpression sheet(
        QStringLiteral(R"(<style\b[^>]*>(.*?)</style\s*>|<link\b[^>]*\bstylesheet\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    for (auto it = sheet.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedStart(1) < 0 || hidingDeclaration().match(match.captured(1)).hasMatch())
            return true;
    }
    return false;
}

} // namespace

QStringList VisiblePictures::In(const QString& html) {
    QStringList shown;
    if (hidingStyleSheet(html))
        return shown;
    struct Open {
        QString name;
        bool hidden;
    };
    QList<Open> open;
    const auto hidden = [&open] {
        return std::any_of(open.cbegin(), open.cend(), [](const Open& o) { return o.hidden; });
    };
    for (qsizetype at = html.indexOf(u'<'); at >= 0; at = html.indexOf(u'<', at)) {
        const Tag tag = readTag(html, at);
        at += tag.length;
        if (tag.name.isEmpty())
            continue;
        if (tag.end) {
            for (qsizetype i = open.size() - 1; i >= 0; --i)
                if (open[i].name == tag.name) {
                    open.resize(i);
                    break;
                }
            continue;
        }
        if (tag.name == u"img" && !hides(tag) && !hidden()) {
            QString text = html.mid(tag.start, tag.length);
            shown += Qpx::HtmlResources::TakePictures(text);
        }
        if (showsNothing(tag.name)) {
            // Its text is not markup: skip to its end tag.
            const qsizetype close =
                html.indexOf(QStringLiteral("</") + tag.name, at, Qt::CaseInsensitive);
            at = close < 0 ? html.size() : close;
            continue;
        }
        if (!voidElement(tag.name))
            open.append({tag.name, hides(tag)});
    }
    return shown;
}

} // namespace Mailcore
