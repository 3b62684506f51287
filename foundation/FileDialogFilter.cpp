/*
 * Turns a NUL-separated filter into Qt name filters. The text is split at NUL: each even piece is
 * a description and the piece after it is its pattern list. Patterns are split at semicolons and
 * trimmed, and "*.*" becomes "*". The description loses a trailing parenthesised list before the
 * converted patterns are appended.
 */
#include "foundation/FileDialogFilter.h"

#include <QRegularExpression>

namespace Fundal {

QStringList FileDialogFilter::ToNameFilters(const QString& Filter) {
    // A description that shows its patterns itself gets the converted ones in their place.
    static const QRegularExpression shownPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = Filter.split(QChar(0));
    QStringList filters;
    // The final NUL leaves an empty last piece, and i + 1 < size stops before a description with
    // no pattern piece; "Text\0*.txt\0" splits into three pieces and yields one filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // A pattern list that is empty or holds only semicolons yields no filter for its
        // description.
        if (patterns.isEmpty())
            continue;
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        QString description = parts[i];
        // "Text (*.txt)" becomes "Text", so the patterns are not shown twice.
        description.remove(shownPatterns);
        filters.append(description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')'));
    }
    return filters;
}

} // namespace Fundal
