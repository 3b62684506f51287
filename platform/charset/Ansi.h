#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// The system's "ANSI" code page: UTF-8, so nothing is lost on write. Bytes that are not valid
// UTF-8 (a file from a Windows installation) are read as Windows-1252.
class Ansi {
public:
    static QByteArray Encode(const QString& text);
    static QString Decode(const QByteArray& bytes);
};

} // namespace Platform
