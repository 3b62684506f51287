/*
 * Walks an HTML body token by token and collects the references of the pictures its visible <img>
 * tags show. A stack of open elements records, for each, whether it hides its content. A picture
 * counts only when neither its own tag nor any open element hides it. The content of non-showing
 * elements is skipped until their end tag. The document base is read from every token, so relative
 * sources resolve against it. Any style sheet that could hide something, including any linked
 * sheet, makes the whole result empty.
 */
#include "mailcore/sending/VisiblePictures.h"

#include "smtp/CharacterReferences.h"
#include "smtp/HtmlResources.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace Mailcore {

namespace {

using Qpx::HtmlTokenizer;
using Kind = HtmlTokenizer::Kind;

// Each declaration must start at the beginning or after ';', '{' or whitespace, so "min-width:0"
// and "line-height:1" do not match. Opacity counts only as an all-zero number such as "0" or ".0",
// so "0.5" fails. Width and height count at zero or one, in px, %, em, rem, pt or with no unit.
const QRegularExpression& hidingDeclaration() {
    static const QRegularExpression hiding(
        QStringLiteral(R"((?:^|[;{\s])(?:display\s*:\s*none|visibility\s*:\s*(?:hidden|collapse))"
                       R"(|opacity\s*:\s*0*\.?0*\s*(?:[;}!]|$)|(?:max-)?(?:width|height)\s*:\s*)"
                       R"((?:0*\.?0*|0*1)(?:px|%|em|rem|pt)?\s*(?:[;}!]|$)))"),
        QRegularExpression::CaseInsensitiveOption);
    return hiding;
}

// Matches attribute values such as "0", "1", "01px" or "0.0%", but not "2" or "10".
bool tinySize(const QString& value) {
    static const QRegularExpression tiny(QStringLiteral(R"(^\s*(?:0*\.?0*|0*1)\s*(?:px|%)?\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return tiny.match(value).hasMatch();
}

// Character references are decoded first. A missing attribute gives an empty text, so callers that
// care whether it is present ask Find first.
QString valueOf(const HtmlTokenizer::Token& tag, QStringView name) {
    const HtmlTokenizer::Attribute* attribute = tag.Find(name);
    return attribute ? Qpx::CharacterReferences::InAttribute(attribute->value) : QString();
}

// A length in CSS pixels; none for a percentage, a unit it cannot size or no number.
std::optional<double> pixels(const QString& value) {
    // Only the number and unit are read, with the unit lowercased. For example, "2in" gives 192,
    // "12pt" gives 16, and "3" gives 3. em and rem are taken as 16 px, and "50%" or "auto" gives
    // none.
    static const QRegularExpression length(
        QStringLiteral(R"(^\s*([-+]?(?:\d+\.?\d*|\.\d+))\s*(px|pt|pc|em|rem|in|cm|mm|q)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = length.match(value);
    if (!match.hasMatch())
        return std::nullopt;
    static const QHash<QString, double> perUnit{
        {"", 1},     {"px", 1},  {"pt", 96.0 / 72}, {"pc", 16},         {"em", 16},
        {"rem", 16}, {"in", 96}, {"cm", 96 / 2.54}, {"mm", 9.6 / 2.54}, {"q", 2.4 / 2.54}};
    return match.captured(1).toDouble() * perUnit.value(match.captured(2).toLower(), 1);
}

// The declarations of one block, the last of a name counting, without "!important".
QHash<QString, QString> declarations(QStringView block) {
    // A piece without a colon is dropped. Names are trimmed and lowercased, and values are trimmed
    // with the "!important" suffix removed. A later name overwrites an earlier one.
    QHash<QString, QString> found;
    for (QStringView declaration : block.split(u';')) {
        const qsizetype colon = declaration.indexOf(u':');
        if (colon < 0)
            continue;
        QString value = declaration.sliced(colon + 1).toString().trimmed();
        static const QRegularExpression important(QStringLiteral(R"(\s*!\s*important\s*$)"),
                                                  QRegularExpression::CaseInsensitiveOption);
        value.remove(important);
        found.insert(declaration.first(colon).trimmed().toString().toLower(), value);
    }
    return found;
}

// Far enough off the page that no picture reaches back into it.
constexpr double offPage = 5000;

// The left and top offsets must reach -5000 or beyond, and the right and bottom offsets +5000 or
// beyond, and they count only under one of the listed positions. Margins and text-indent count
// without a position. So "position:absolute;left:-9999px" hides, but "left:-9999px" alone does
// not.
bool pushedOffPage(const QHash<QString, QString>& style) {
    const auto beyond = [&style](const char* name, double sign) {
        const std::optional<double> at = pixels(style.value(QString::fromLatin1(name)));
        return at && *at * sign >= offPage;
    };
    static const QRegularExpression placed(QStringLiteral(R"(^(absolute|fixed|relative|sticky)$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const bool moved =
        placed.match(style.value(QStringLiteral("position"))).hasMatch() &&
        (beyond("left", -1) || beyond("top", -1) || beyond("right", 1) || beyond("bottom", 1));
    return moved || beyond("margin-left", -1) || beyond("margin-top", -1) ||
           beyond("text-indent", -1);
}

// A clip-path that leaves nothing: a circle or ellipse of no radius, an inset of all of it, a
// polygon of one point.
bool clippedAway(const QString& clip) {
    static const QRegularExpression shape(
        QStringLiteral(R"(^\s*(circle|ellipse|inset|polygon)\s*\(([^)]*)\))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = shape.match(clip);
    if (!match.hasMatch())
        return false;
    const QString kind = match.captured(1).toLower();
    const QString args = match.captured(2);
    // The size words are taken before " at " and " round ". So "circle(0 at 50% 50%)" gives ["0"],
    // which is zero, and "ellipse(0 10px)" hides because one radius is zero.
    const QStringList words =
        args.section(QStringLiteral(" at "), 0, 0)
            .section(QStringLiteral(" round "), 0, 0)
            .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const auto zero = [](const QString& word) {
        const std::optional<double> size = pixels(word);
        return (size && *size == 0) || word == u"0%";
    };
    if (kind == u"circle" || kind == u"ellipse")
        return !words.isEmpty() && std::any_of(words.cbegin(), words.cend(), zero);
    if (kind == u"polygon") {
        // The polygon uses the full argument text split on commas, so "polygon(0 0, 0 0, 0 0)"
        // collapses to a single point.
        QStringList points = args.split(u',');
        for (QString& point : points)
            point = point.simplified();
        points.removeDuplicates();
        return points.size() == 1;
    }
    // inset: top, right, bottom, left as margins give them; percentages that meet.
    QList<double> percent;
    for (const QString& word : words) {
        const std::optional<double> none = pixels(word);
        if (none && *none == 0)
            percent << 0;
        else if (word.endsWith(u'%'))
            percent << word.chopped(1).toDouble();
        else
            return false;
    }
    if (percent.isEmpty() || percent.size() > 4)
        return false;
    const double top = percent[0];
    const double right = percent.value(1, top);
    const double bottom = percent.value(2, top);
    const double left = percent.value(3, right);
    return top + bottom >= 100 || left + right >= 100;
}

// Declarations that hide what they apply to, in a style attribute or a style sheet's rules.
bool hidingStyle(const QString& css) {
    // The cheap pattern runs first, and the text is taken apart into blocks only when a placing
    // property is named.
    if (hidingDeclaration().match(css).hasMatch())
        return true;
    static const QRegularExpression placing(QStringLiteral("position|margin|text-indent|clip-path"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (!placing.match(css).hasMatch())
        return false; // most styles: nothing to take apart
    static const QRegularExpression blocks(QStringLiteral("[{}]"));
    // Every piece between braces is read as a declaration block, so one rule's position and
    // offsets are judged together.
    for (QStringView block : QStringView(css).split(blocks)) {
        const QHash<QString, QString> style = declarations(block);
        if (pushedOffPage(style) || clippedAway(style.value(QStringLiteral("clip-path"))))
            return true;
    }
    return false;
}

// The hidden attribute counts whatever its value. Width and height count only when present and
// tiny.
bool hides(const HtmlTokenizer::Token& tag) {
    const auto tiny = [&tag](QStringView name) {
        return tag.Find(name) && tinySize(valueOf(tag, name));
    };
    return tag.Find(u"hidden") || tiny(u"width") || tiny(u"height") ||
           hidingStyle(valueOf(tag, u"style"));
}

// These elements have no end tag, so they are never pushed on the open stack. Otherwise they would
// stay open, and a hidden one would hide everything after it.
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

// SVG elements whose content is not drawn.
bool foreignShowsNothing(const QString& name) {
    return name == u"title" || name == u"desc" || name == u"metadata";
}

// A style sheet that hides anything, or one from outside that nobody can read here.
bool hidingStyleSheet(const QString& html, const HtmlTokenizer::Token& token, bool inStyle) {
    // A linked sheet cannot be read here, so any link whose rel contains "stylesheet" counts as
    // hiding.
    if (token.Is(Kind::StartTag, u"link"))
        return valueOf(token, u"rel").contains(u"stylesheet", Qt::CaseInsensitive);
    // inStyle is true only for the token right after a <style> start tag, which is the sheet's
    // text.
    return inStyle && token.kind == Kind::Text && hidingStyle(html.mid(token.start, token.length));
}

} // namespace

QStringList VisiblePictures::In(const QString& html) {
    QStringList shown;
    // One open element: its name, and whether its own tag hides its content.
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
    Qpx::DocumentBase base;
    HtmlTokenizer tokens(html);
    while (const std::optional<HtmlTokenizer::Token> token = tokens.Next()) {
        // The base and style-sheet checks run before the skip test. <base> usually sits in head
        // and a sheet in style, and both of these are skipped elements.
        base.Read(*token);
        if (hidingStyleSheet(html, *token, inStyle))
            return {};
        // Set afresh on every token, so it holds only for the token that follows the start tag.
        inStyle = token->Is(Kind::StartTag, u"style");
        // While an element is skipped, only its matching end tag matters. Other tags inside it
        // leave the open stack untouched.
        if (!skipped.isEmpty()) {
            if (token->Is(Kind::EndTag, skipped))
                skipped.clear();
            continue;
        }
        if (token->kind == Kind::EndTag) {
            // The nearest open element of that name is popped, together with everything opened
            // after it. An end tag with no open match changes nothing.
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
            // Picture may yield nothing for a tag, and then nothing is added.
            if (const auto picture = Qpx::HtmlResources::Picture(*token, base.Url()))
                shown << picture->Reference();
        }
        // Foreign (SVG) tags use their own list of non-showing elements and their self-closing
        // mark instead of the void list.
        if (token->foreign ? foreignShowsNothing(token->name) : showsNothing(token->name))
            skipped = token->name;
        else if (!(token->foreign ? token->selfClosing : voidElement(token->name)))
            open.append({token->name, hides(*token)});
    }
    return shown;
}

} // namespace Mailcore
