#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// The system's "ANSI" code page: UTF-8, so nothing is lost on write. A line that is not valid
// UTF-8 (from a file of a Windows installation) is read as Windows-1252.
class Ansi {
public:
    static QByteArray Encode(const QString& text);
    static QString Decode(const QByteArray& bytes);
};

} // namespace Platform
