/*
 * Converts plain text to HTML line by line: each character is HTML-escaped, each blank becomes
 * either an ordinary or a non-breaking space, and the lines are joined with <br>.
 */
#include "app/editor/PlainTextHtml.h"

#include <QRegularExpression>
#include <QStringList>

namespace Tavrel {

namespace {

QString LineHtml(const QString& line) {
    QString html;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c != u' ') {
            html += QString(c).toHtmlEscaped();
            continue;
        }
        // A single blank between two other characters stays an ordinary one, so lines wrap.
        const bool folded =
            i == 0 || i + 1 == line.size() || line.at(i - 1) == u' ' || line.at(i + 1) == u' ';
        // The last blank of a run before a word stays ordinary so the line can still wrap there:
        // "a  b" gives "a&nbsp; b".
        const bool lastOfRun = i + 1 < line.size() && line.at(i + 1) != u' ' && i > 0;
        html += folded && !lastOfRun ? QStringLiteral("&nbsp;") : QStringLiteral(" ");
    }
    return html;
}

} // namespace

QString PlainTextHtml::FromText(const QString& text) {
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (QString& line : lines)
        line = LineHtml(line);
    return lines.join(QStringLiteral("<br>"));
}

} // namespace Tavrel
