#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace Mailcore {

// The locale's four named date and time formats, shared by the macro expansion and the macros
// manager's samples so both show the same texts.
class NamedDateFormats {
public:
    explicit NamedDateFormats(QLocale locale = QLocale::system());

    // The locale's long and short date patterns.
    QString LongDate(const QDate& date) const;
    QString ShortDate(const QDate& date) const;
    // The locale's time pattern with hours, minutes and seconds, without a time zone.
    QString LongTime(const QTime& time) const;
    // 24-hour hours and minutes, two digits each, with the locale's time separator.
    QString ShortTime(const QTime& time) const;

    // The separator the locale puts between hours and minutes; ":" when it names none.
    QString TimeSeparator() const;

private:
    QLocale locale_;
};

} // namespace Mailcore
