#include "platform/charset/Ansi.h"

#include "platform/charset/Charset.h"

#include <QStringDecoder>

namespace Platform {

QByteArray Ansi::Encode(const QString& text) {
    return text.toUtf8();
}

QString Ansi::Decode(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return Charset::ToText(bytes, QStringLiteral("windows-1252")).value_or(QString());
}

} // namespace Platform
