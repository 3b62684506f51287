#include "smtp/EncodedWord.h"

#include "foundation/Base64.h"

namespace Qpx {

QByteArray EncodedWord::Encode(const QString& text) {
    const QString base64 = Fundal::Base64().Encode(text, QStringLiteral("utf-8"));
    return "=?UTF-8?B?" + base64.toLatin1().replace("\r\n", "") + "?=";
}

QList<QByteArray> EncodedWord::Words(const QString& text) {
    const QByteArray word = Encode(text);
    return word.size() <= MaxLength ? QList<QByteArray>{word} : Split(text);
}

QList<QByteArray> EncodedWord::Split(const QString& text, int maxBytes) {
    QList<QByteArray> words;
    QString chunk;
    int chunkBytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        const int bytes = int(character.toUtf8().size());
        if (chunkBytes + bytes > maxBytes && !chunk.isEmpty()) {
            // Split after a blank where there is one: a decoder that keeps the space between
            // two words then adds it between two words of the text, not inside one.
            const qsizetype blank = chunk.lastIndexOf(u' ');
            const qsizetype cut = blank > 0 ? blank + 1 : chunk.size();
            words << Encode(chunk.left(cut));
            chunk.remove(0, cut);
            chunkBytes = int(chunk.toUtf8().size());
        }
        chunk += character;
        chunkBytes += bytes;
        i += length;
    }
    if (!chunk.isEmpty())
        words << Encode(chunk);
    return words;
}

} // namespace Qpx
