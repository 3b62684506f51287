#include "platform/charset/Ansi.h"

#include "platform/charset/Charset.h"

#include <QStringDecoder>

namespace Platform {
namespace {

std::optional<QString> Utf8(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QByteArray Ansi::Encode(const QString& text) {
    return text.toUtf8();
}

QString Ansi::Decode(const QByteArray& bytes) {
    if (auto text = Utf8(bytes))
        return *text;
    // A file from a Windows installation to which this system has appended lines holds both
    // code pages: each line is read in its own, so neither kind is garbled.
    QString text;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype end = newline < 0 ? bytes.size() : newline + 1;
        const QByteArray line = bytes.sliced(start, end - start);
        const auto utf8 = Utf8(line);
        text += utf8 ? *utf8
                     : Charset::ToText(line, QStringLiteral("windows-1252")).value_or(QString());
        start = end;
    }
    return text;
}

} // namespace Platform
