#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <initializer_list>

namespace Platform {

// The system's "ANSI" code page: UTF-8, so nothing is lost on write. A line that is not valid
// UTF-8 (from a file of a Windows installation) is read as Windows-1252; a file that starts
// with a UTF-16 byte-order mark (saved as "Unicode" by hand) is read as UTF-16.
class Ansi {
public:
    static QByteArray Encode(const QString& text);
    // The texts one after another, encoded without joining them first: a log line may hold a
    // hundred thousand addresses.
    static QByteArray Encode(std::initializer_list<QStringView> texts);
    static QString Decode(const QByteArray& bytes);
};

} // namespace Platform
