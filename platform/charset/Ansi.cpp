#include "platform/charset/Ansi.h"

#include "platform/charset/Charset.h"
#include "platform/text/LineReader.h"
#include "platform/text/TextEncoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Platform {
namespace {

std::optional<QString> Utf8(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

// Windows editors save "Unicode" text as UTF-16 behind its byte-order mark. A damaged unit
// reads as U+FFFD, so the rest of the file is kept.
std::optional<QString> Utf16(QByteArrayView bytes) {
    const bool little = bytes.startsWith("\xFF\xFE");
    if (!little && !bytes.startsWith("\xFE\xFF"))
        return std::nullopt;
    QStringDecoder utf16(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    QString text = utf16.decode(bytes.sliced(2));
    return text;
}

} // namespace

QByteArray Ansi::Encode(const QString& text) {
    return text.toUtf8();
}

QByteArray Ansi::Encode(std::initializer_list<QStringView> texts) {
    qsizetype length = 0;
    for (const QStringView text : texts)
        length += text.size();
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    // Room for the worst case; only the pages written are ever touched.
    QByteArray bytes(utf8.requiredSpace(length), Qt::Uninitialized);
    char* end = bytes.data();
    for (const QStringView text : texts)
        end = utf8.appendToBuffer(end, text);
    bytes.truncate(end - bytes.constData());
    return bytes;
}

QString Ansi::Decode(const QByteArray& bytes) {
    if (auto text = Utf16(bytes))
        return *text;
    // A file saved by an editor may start with a UTF-8 byte-order mark: it is no text, whatever
    // the code page of the lines after it.
    const QByteArrayView body = QByteArrayView(bytes).sliced(TextEncoding::Utf8BomSize(bytes));
    if (auto text = Utf8(body))
        return *text;
    // A file from a Windows installation to which this system has appended lines holds both
    // code pages: each line is read in its own, so neither kind is garbled.
    QString text;
    LineReader<QByteArrayView> lines(body);
    qsizetype start = 0;
    for (QByteArrayView line; lines.Next(line);) {
        const QByteArrayView piece = body.sliced(start, lines.Position() - start); // with its end
        start = lines.Position();
        const auto utf8 = Utf8(piece);
        text += utf8 ? *utf8
                     : Charset::ToText(piece.toByteArray(), QStringLiteral("windows-1252"))
                           .value_or(QString());
    }
    return text;
}

} // namespace Platform
