#include "mailcore/services/NamedDateFormats.h"

#include <QRegularExpression>

namespace Mailcore {

namespace {

// The pattern without its time-zone fields ("t" outside quotes), which no named format shows,
// and without what some locales put around the zone ("H:mm:ss (t)" in Persian); the day
// period "B" (Taiwan) as AM/PM.
QString WithoutTimeZone(const QString& pattern) {
    QString out;
    bool quoted = false;
    for (QChar c : pattern) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        if (!quoted && c == u'B') { // a day period Qt does not know: its AM/PM, once per run
            if (!out.endsWith(QLatin1String("AP")))
                out += QLatin1String("AP");
            continue;
        }
        out += c;
    }
    // What stood around the zone: empty brackets, and a comma left at either end.
    static const QRegularExpression leftOver(
        QStringLiteral("\\s*[(\\[\\x{FF08}]\\s*[)\\]\\x{FF09}]|^[\\s,]+|[\\s,]+$"));
    return out.remove(leftOver);
}

} // namespace

NamedDateFormats::NamedDateFormats(QLocale locale) : locale_(std::move(locale)) {}

QString NamedDateFormats::LongDate(const QDate& date) const {
    return locale_.toString(date, QLocale::LongFormat);
}

QString NamedDateFormats::ShortDate(const QDate& date) const {
    return locale_.toString(date, QLocale::ShortFormat);
}

QString NamedDateFormats::LongTime(const QTime& time) const {
    return locale_.toString(time, WithoutTimeZone(locale_.timeFormat(QLocale::LongFormat)));
}

QString NamedDateFormats::ShortTime(const QTime& time) const {
    return time.toString(QStringLiteral("HH")) + TimeSeparator() +
           time.toString(QStringLiteral("mm"));
}

QString NamedDateFormats::TimeSeparator() const {
    const QString pattern = locale_.timeFormat(QLocale::ShortFormat);
    qsizetype i = 0;
    while (i < pattern.size() && pattern[i].toLower() != u'h')
        ++i;
    while (i < pattern.size() && pattern[i].toLower() == u'h')
        ++i;
    QString separator;
    for (; i < pattern.size() && pattern[i] != u'm'; ++i) {
        if (pattern[i] != u'\'')
            separator += pattern[i];
    }
    return separator.isEmpty() ? QStringLiteral(":") : separator;
}

} // namespace Mailcore
