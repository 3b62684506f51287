/*
 * Finds the addresses in an HTML body, and in the SVG pictures it sends, that point at local
 * files, and removes the srcset and base attributes whose local addresses a browser would not
 * need. Each pass reads the body through HtmlTokenizer and feeds every token to a DocumentBase
 * before resolving that token's addresses against its Url(). unbackedSources runs first in both
 * Drop and in, so a source tag's srcset is judged by whether its picture has a fallback img. An
 * attribute that dropped() marks is never reported by in.
 */
#include "smtp/LocalReferences.h"

#include "smtp/CharacterReferences.h"
#include "smtp/HtmlResources.h"
#include "smtp/HtmlTokenizer.h"
#include "smtp/InlineMedia.h"
#include "smtp/PictureSource.h"

#include "platform/files/StoredFile.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <utility>

namespace Qpx {

namespace {

using Kind = HtmlTokenizer::Kind;

// Attribute names compare in any case, as a browser reads them.
bool named(const HtmlTokenizer::Attribute& attribute, QStringView name) {
    return attribute.name.compare(name, Qt::CaseInsensitive) == 0;
}

// A null string for an attribute written without a value (start -1); otherwise the value with its
// character references decoded.
QString valueOf(const HtmlTokenizer::Attribute& attribute) {
    return attribute.start < 0 ? QString() : CharacterReferences::InAttribute(attribute.value);
}

// A blank or fragment-only reference points within the page. A file address counts even when
// PictureSource finds nothing readable there, so a missing local file is still reported.
bool local(const QString& reference, const QUrl& base) {
    const QString written = reference.trimmed();
    if (written.isEmpty() || written.startsWith(u'#'))
        return false;
    const PictureSource source = PictureSource::Of(reference, base);
    return source.kind() == PictureSource::Kind::File ||
           (source.kind() == PictureSource::Kind::Unreadable &&
            PictureSource::Url(reference, base).scheme() == u"file");
}

// The addresses of a srcset, as a browser splits its candidates: an address runs to a blank,
// commas at its end close the candidate, else its descriptors run to the next comma.
QStringList candidates(const QString& srcset) {
    QStringList urls;
    const auto blank = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
    };
    qsizetype at = 0;
    while (at < srcset.size()) {
        // Blanks and stray commas between candidates are skipped, so ", ,a.png" yields only a.png.
        while (at < srcset.size() && (blank(srcset[at]) || srcset[at] == u','))
            ++at;
        const qsizetype from = at;
        while (at < srcset.size() && !blank(srcset[at]))
            ++at;
        QString url = srcset.mid(from, at - from);
        // For "a.png, b.png 2x", the first read up to the blank gives "a.png,", which is closed:
        // its comma is cut and the next candidate starts at once. "b.png" is not closed, so its
        // descriptor "2x" is skipped up to a comma or the end. A comma inside an address, as in
        // "a,b.png", stays part of it.
        const bool closed = url.endsWith(u',');
        while (url.endsWith(u','))
            url.chop(1);
        if (!url.isEmpty())
            urls << url;
        if (closed)
            continue;
        while (at < srcset.size() && srcset[at] != u',')
            ++at;
    }
    return urls;
}

// True when any candidate of the srcset would load a local file.
bool localSrcset(const HtmlTokenizer::Attribute& srcset, const QUrl& base) {
    const QStringList urls = candidates(valueOf(srcset));
    return std::any_of(urls.cbegin(), urls.cend(),
                       [&base](const QString& url) { return local(url, base); });
}

// The addresses a style sheet or a style attribute loads.
QStringList styleAddresses(const QString& css) {
    if (!css.contains(u"url(", Qt::CaseInsensitive) &&
        !css.contains(u"@import", Qt::CaseInsensitive))
        return {}; // most styles: nothing to match
    // Groups 1 to 3 hold a url() address in double quotes, single quotes or bare; groups 4 and 5
    // hold an @import string. Only the group that matched is taken, and an empty quoted address
    // yields an empty string, which local rejects.
    static const QRegularExpression address(
        QStringLiteral(R"re((?:url\(\s*(?:"([^"]*)"|'([^']*)'|([^)\s]*))\s*\))re"
                       R"re(|@import\s*(?:"([^"]*)"|'([^']*)')))re"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (auto it = address.globalMatch(css); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        for (int group = 1; group <= 5; ++group)
            if (match.capturedStart(group) >= 0)
                found << match.captured(group);
    }
    return found;
}

// The references an attribute holds when it holds addresses.
QStringList addresses(const HtmlTokenizer::Attribute& attribute) {
    static const QSet<QString> single{"href",    "src",        "background", "poster",   "data",
                                      "action",  "formaction", "cite",       "longdesc", "lowsrc",
                                      "dynsrc",  "icon",       "manifest",   "codebase", "archive",
                                      "profile", "xlink:href"};
    // Lowered so a name in any case matches the set.
    const QString name = attribute.name.toString().toLower();
    if (name == u"srcset")
        return candidates(valueOf(attribute));
    if (name == u"style")
        return styleAddresses(valueOf(attribute));
    return single.contains(name) ? QStringList{valueOf(attribute)} : QStringList();
}

// The range of an attribute in the HTML, its name to its value's end.
std::pair<qsizetype, qsizetype> extent(const QString& html, const HtmlTokenizer::Attribute& a) {
    // name is a view into html, so its offset is the pointer difference; this holds only while
    // html is the string the tokenizer read. The range leaves the blank before the name in place.
    const qsizetype from = a.name.data() - html.constData();
    const qsizetype to = a.start < 0 ? from + a.name.size() : a.start + a.length;
    return {from, to};
}

bool hasSource(const HtmlTokenizer::Token& img) {
    const HtmlTokenizer::Attribute* src = img.Find(u"src");
    // A blank src loads nothing, so it gives the img no source.
    return src && !valueOf(*src).trimmed().isEmpty();
}

// Where the <source> tags start whose <picture> has no <img> with a source of its own: nothing
// would show in their place.
QSet<qsizetype> unbackedSources(const QString& html) {
    QSet<qsizetype> unbacked;
    if (!html.contains(u"<picture", Qt::CaseInsensitive))
        return unbacked;
    QList<qsizetype> pending;
    bool inPicture = false;
    HtmlTokenizer tokens(html);
    while (const std::optional<HtmlTokenizer::Token> token = tokens.Next()) {
        // Tags inside svg or math are foreign, so a picture, source or img there is not an HTML
        // one.
        if (token->foreign)
            continue;
        if (token->Is(Kind::StartTag, u"picture")) {
            inPicture = true;
            // A new picture start forgets the sources of any picture left unclosed before it.
            pending.clear();
        } else if (inPicture && token->Is(Kind::StartTag, u"source")) {
            pending << token->start;
        } else if (inPicture &&
                   (token->Is(Kind::StartTag, u"img") || token->Is(Kind::EndTag, u"picture"))) {
            // An img without a source, or a picture closed with no img, marks every source
            // gathered in it as unbacked. For example, picture, source, source, then end of
            // picture marks the start offsets of both sources.
            if (!token->Is(Kind::StartTag, u"img") || !hasSource(*token))
                for (const qsizetype start : pending)
                    unbacked.insert(start);
            inPicture = false;
        }
    }
    for (const qsizetype start : pending) // a picture the text leaves open
        if (inPicture)
            unbacked.insert(start);
    return unbacked;
}

// Whether Drop removes the attribute of the tag.
bool dropped(const HtmlTokenizer::Token& tag, const HtmlTokenizer::Attribute& attribute,
             const QUrl& base, const QSet<qsizetype>& unbacked) {
    if (tag.kind != Kind::StartTag || tag.foreign)
        return false;
    // A base whose href is local is removed, judged against the page base rather than any earlier
    // base.
    if (tag.name == u"base")
        return named(attribute, u"href") && local(valueOf(attribute), PictureSource::PageBase());
    // A srcset is removed only where something else would still show: on a source whose picture
    // has an img with a source, or on an img with its own src. A srcset with no local candidate
    // stays.
    const bool standsIn = (tag.name == u"source" && !unbacked.contains(tag.start)) ||
                          (tag.name == u"img" && hasSource(tag));
    return standsIn && named(attribute, u"srcset") && localSrcset(attribute, base);
}

} // namespace

void LocalReferences::Drop(QString& html) {
    // Most bodies hold neither: no pass over them.
    if (!html.contains(u"srcset", Qt::CaseInsensitive) &&
        !html.contains(u"<base", Qt::CaseInsensitive))
        return;
    QList<std::pair<qsizetype, qsizetype>> removed;
    const QSet<qsizetype> unbacked = unbackedSources(html);
    DocumentBase base;
    HtmlTokenizer tokens(html);
    while (const std::optional<HtmlTokenizer::Token> token = tokens.Next()) {
        // The base is read before the token's own attributes are judged.
        base.Read(*token);
        for (const HtmlTokenizer::Attribute& attribute : token->attributes)
            if (dropped(*token, attribute, base.Url(), unbacked))
                removed << extent(html, attribute);
    }
    // Ranges are collected in ascending order of position, so removing them from the last one
    // first keeps the earlier offsets valid.
    for (auto it = removed.crbegin(); it != removed.crend(); ++it)
        html.remove(it->first, it->second - it->first);
}

QStringList LocalReferences::In(const QString& html) {
    return in(html, PictureSource::PageBase());
}

QStringList LocalReferences::in(const QString& html, const QUrl& documentUrl) {
    QStringList found;
    // Each name is added once, in the order it is first met.
    const auto add = [&found](const QString& reference, const QUrl& base) {
        if (!local(reference, base))
            return;
        const QString name = PictureSource::Of(reference, base).Name();
        if (!found.contains(name))
            found << name;
    };
    const QSet<qsizetype> unbacked = unbackedSources(html);
    DocumentBase base(documentUrl);
    bool inStyle = false;
    HtmlTokenizer tokens(html);
    while (const std::optional<HtmlTokenizer::Token> token = tokens.Next()) {
        base.Read(*token);
        // The tokenizer gives a style element's content as the one text token after its start tag,
        // so only that token is searched.
        if (inStyle && token->kind == Kind::Text)
            for (const QString& reference : styleAddresses(html.mid(token->start, token->length)))
                add(reference, base.Url());
        // Set after the text check so that it applies to the next token only.
        inStyle = token->Is(Kind::StartTag, u"style");
        if (token->kind != Kind::StartTag)
            continue;
        for (const HtmlTokenizer::Attribute& attribute : token->attributes)
            if (!dropped(*token, attribute, base.Url(), unbacked))
                for (const QString& reference : addresses(attribute))
                    add(reference, base.Url());
    }
    return found;
}

QStringList LocalReferences::Unsent(const QString& rest, const QList<PictureSource>& sources) {
    // The SVG pictures' own references are added after the body's, each name once.
    QStringList found = In(rest);
    for (const PictureSource& source : sources)
        for (const QString& name : inSvg(source))
            if (!found.contains(name))
                found << name;
    return found;
}

QStringList LocalReferences::inSvg(const PictureSource& picture) {
    if (!picture.Svg())
        return {};
    // A data picture keeps its bytes and resolves its relative addresses against the page base; a
    // file picture's addresses resolve against the file's own location.
    QByteArray bytes = picture.Data();
    QUrl url = PictureSource::PageBase();
    if (picture.kind() == PictureSource::Kind::File) {
        // One that cannot be read is named by the checks of pictures; one that is no SVG by
        // its text too.
        Platform::StoredFile::Result read =
            Platform::StoredFile::Read(picture.Path(), Platform::StoredFile::Kind::Content);
        if (!read.Ok())
            return {};
        bytes = std::move(read.bytes);
        url = QUrl::fromLocalFile(picture.Path());
    }
    // Only bytes that Type takes for an SVG document are searched, decoded as UTF-8.
    if (InlineMedia::Type(bytes.first(qMin(bytes.size(), InlineMedia::HeadSize)), true) !=
        "image/svg+xml")
        return {};
    QStringList found;
    for (const QString& name : in(QString::fromUtf8(bytes), url))
        found << name + QStringLiteral(" in ") + picture.Name();
    return found;
}

} // namespace Qpx
