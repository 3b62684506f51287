#pragma once

#include "foundation/ErrorInfo.h"

#include <QByteArray>
#include <QString>

namespace Fundal {

// Base64 of text in a named character set, of files, and back. The text form has CR LF after
// every complete line of 76 characters.
class Base64 {
public:
    // Number of the failure DecodeToFile reports for an existing file.
    static constexpr qint64 FileExistsError = 0x800403E8;

    QString Encode(const QString& Source, const QString& CharSet = QStringLiteral("utf-8")) const;
    QString EncodeFile(const QString& astrFile) const;
    QString Decode(const QString& sInput, const QString& CharSet = QStringLiteral("utf-8")) const;
    // The one member that hands its failures to the caller; an empty ErrorInfo on success.
    ErrorInfo DecodeToFile(const QString& sInput, const QString& sFileName) const;

private:
    static QByteArray StrToBytes(const QString& text, const QString& charSet);
    static QString BytesToStr(const QByteArray& bytes, const QString& charSet);
    static QString EncodeBytes(const QByteArray& bytes);
    static QByteArray DecodeToBytes(const QString& text);
};

} // namespace Fundal
