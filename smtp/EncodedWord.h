#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace Qpx {

// Header text as RFC 2047 encoded words, "=?UTF-8?B?...?=", Base64 unbroken.
class EncodedWord {
public:
    static QByteArray Encode(const QString& text);
    // Several words, each of at most maxBytes UTF-8 bytes of text, split between characters.
    static QList<QByteArray> Split(const QString& text, int maxBytes = 45);
    // One word when it keeps within 75 characters, else the split words.
    static QList<QByteArray> Words(const QString& text);
    static constexpr qsizetype MaxLength = 75;
};

} // namespace Qpx
