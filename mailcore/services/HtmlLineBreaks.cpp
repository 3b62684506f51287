#include "mailcore/services/HtmlLineBreaks.h"

#include <QRegularExpression>

namespace Mailcore {

namespace {

// The start tag of an element whose text keeps its line breaks; its name in group 1.
const QRegularExpression& keptStart() {
    static const QRegularExpression start(
        QStringLiteral(R"(<(pre|textarea|listing|xmp|plaintext|script|style)(?=[\s/>]))"),
        QRegularExpression::CaseInsensitiveOption);
    return start;
}

qsizetype keptEnd(const QString& html, const QString& name, qsizetype from) {
    if (name.compare(u"plaintext", Qt::CaseInsensitive) == 0)
        return html.size(); // never closed: the rest is text
    const QRegularExpression end(QStringLiteral("</%1\\s*>").arg(name),
                                 QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = end.match(html, from);
    return match.hasMatch() ? match.capturedEnd() : html.size();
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
    QString out;
    out.reserve(html.size());
    qsizetype at = 0;
    for (auto it = keptStart().globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch start = it.next();
        if (start.capturedStart() < at)
            continue; // inside a kept element
        joinSection(html, at, start.capturedStart(), out);
        at = keptEnd(html, start.captured(1), start.capturedEnd());
        out += QStringView(html).sliced(start.capturedStart(), at - start.capturedStart());
    }
    joinSection(html, at, html.size(), out);
    return out;
}

} // namespace Mailcore
