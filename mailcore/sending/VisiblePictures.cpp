#include "mailcore/sending/VisiblePictures.h"

#include "smtp/HtmlResources.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

#include <algorithm>

namespace Mailcore {

namespace {

using Qpx::HtmlTokenizer;
using Kind = HtmlTokenizer::Kind;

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

QString valueOf(const HtmlTokenizer::Token& tag, QStringView name) {
    const HtmlTokenizer::Attribute* attribute = tag.Find(name);
    return attribute ? attribute->value.toString() : QString();
}

bool hides(const HtmlTokenizer::Token& tag) {
    const auto tiny = [&tag](QStringView name) {
        return tag.Find(name) && tinySize(valueOf(tag, name));
    };
    return tag.Find(u"hidden") || tiny(u"width") || tiny(u"height") ||
           hidingDeclaration().match(valueOf(tag, u"style")).hasMatch();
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

// A style sheet that hides anything, or one from outside that nobody can read here.
bool hidingStyleSheet(const QString& html, const HtmlTokenizer::Token& token, bool inStyle) {
    if (token.Is(Kind::StartTag, u"link"))
        return valueOf(token, u"rel").contains(u"stylesheet", Qt::CaseInsensitive);
    return inStyle && token.kind == Kind::Text &&
           hidingDeclaration().match(html.mid(token.start, token.length)).hasMatch();
}

} // namespace

QStringList VisiblePictures::In(const QString& html) {
    QStringList shown;
    struct Open {
        QString name;
        bool hidden;
    };
    QList<Open> open;
    const auto hidden = [&open] {
        return std::any_of(open.cbegin(), open.cend(), [](const Open& o) { return o.hidden; });
    };
    QString skipped; // an element whose content does not show, until its end tag
    bool inStyle = false;
    HtmlTokenizer tokens(html);
    while (const std::optional<HtmlTokenizer::Token> token = tokens.Next()) {
        if (hidingStyleSheet(html, *token, inStyle))
            return {};
        inStyle = token->Is(Kind::StartTag, u"style");
        if (!skipped.isEmpty()) {
            if (token->Is(Kind::EndTag, skipped))
                skipped.clear();
            continue;
        }
        if (token->kind == Kind::EndTag) {
            for (qsizetype i = open.size() - 1; i >= 0; --i)
                if (open[i].name == token->name) {
                    open.resize(i);
                    break;
                }
            continue;
        }
        if (token->kind != Kind::StartTag)
            continue;
        if (token->name == u"img" && !hides(*token) && !hidden()) {
            if (const QString path = Qpx::HtmlResources::PicturePath(*token); !path.isEmpty())
                shown << path;
        }
        if (showsNothing(token->name))
            skipped = token->name;
        else if (!voidElement(token->name))
            open.append({token->name, hides(*token)});
    }
    return shown;
}

} // namespace Mailcore
