#include "mailcore/services/HtmlLineBreaks.h"

#include "smtp/HtmlTokenizer.h"

#include <QStringList>

namespace Mailcore {

namespace {

// Elements whose text keeps its line breaks.
bool keepsBreaks(const QString& name) {
    static const QStringList names{"pre",       "textarea", "listing", "xmp",
                                   "plaintext", "script",   "style"};
    return names.contains(name);
}

// One run of CR LF pairs from `at` on, added to out as one space or as nothing.
qsizetype joinBreaks(const QString& html, qsizetype at, qsizetype end, QString& out) {
    qsizetype after = at;
    while (after + 1 < end && html[after] == u'\r' && html[after + 1] == u'\n')
        after += 2;
    const bool blankBefore = out.isEmpty() || out.back().isSpace();
    const bool blankAfter = after >= html.size() || html[after].isSpace();
    if (!blankBefore && !blankAfter)
        out += u' ';
    return after;
}

void joinSection(const QString& html, qsizetype from, qsizetype end, QString& out) {
    for (qsizetype at = from; at < end;) {
        if (at + 1 < end && html[at] == u'\r' && html[at + 1] == u'\n')
            at = joinBreaks(html, at, end, out);
        else
            out += html[at++];
    }
}

} // namespace

QString HtmlLineBreaks::Join(const QString& html) {
    using Qpx::HtmlTokenizer;
    QString out;
    out.reserve(html.size());
    qsizetype from = 0; // where the text not yet written begins
    QString kept;       // the element whose text keeps its breaks, until its end tag
    HtmlTokenizer tokens(html);
    while (const std::optional<HtmlTokenizer::Token> token = tokens.Next()) {
        if (kept.isEmpty() && token->kind == HtmlTokenizer::Kind::StartTag &&
            keepsBreaks(token->name)) {
            joinSection(html, from, token->start, out);
            from = token->start;
            kept = token->name;
        } else if (!kept.isEmpty() && token->Is(HtmlTokenizer::Kind::EndTag, kept)) {
            const qsizetype end = token->start + token->length;
            out += QStringView(html).sliced(from, end - from);
            from = end;
            kept.clear();
        }
    }
    if (kept.isEmpty())
        joinSection(html, from, html.size(), out);
    else
        out += QStringView(html).sliced(from); // never closed: the rest is its text
    return out;
}

} // namespace Mailcore
