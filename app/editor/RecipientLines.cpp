/*
 * Joins multi-line recipient text into one comma-separated line; as a validator, it rewrites the
 * input to that line and accepts it.
 */
#include "app/editor/RecipientLines.h"

#include <QRegularExpression>

namespace Tavrel {

QString RecipientLines::Joined(const QString& text) {
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString joined;
    for (const QString& line : text.split(lineBreak)) {
        if (line.trimmed().isEmpty())
            continue;
        if (joined.isEmpty()) {
            joined = line;
            continue;
        }
        while (joined.endsWith(u' '))
            joined.chop(1);
        const QString next = QStringView(line).trimmed().toString();
        // Trailing blanks are dropped and the next line is trimmed first, so "a@x,\n b@y" gives
        // "a@x, b@y" with no doubled comma.
        joined += joined.endsWith(u',') || next.startsWith(u',') ? QStringLiteral(" ")
                                                                 : QStringLiteral(", ");
        joined += next;
    }
    return joined;
}

QValidator::State RecipientLines::validate(QString& input, int& pos) const {
    const QString joined = Joined(input);
    if (joined != input) {
        // The caret keeps its place because the text before it is joined the same way, with the
        // result capped at the joined length.
        pos = int(qMin(Joined(input.left(pos)).size(), joined.size()));
        input = joined;
    }
    return Acceptable;
}

} // namespace Tavrel
