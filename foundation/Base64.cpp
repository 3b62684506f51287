#include "foundation/Base64.h"

#include "platform/charset/Charset.h"
#include "platform/charset/LargeBuffer.h"

#include <QFile>
#include <QFileInfo>

#include <array>

namespace Fundal {
namespace {

constexpr qsizetype LineLength = 76;
constexpr qsizetype LineBytes = 57; // the bytes of one full line
constexpr char16_t EncodeTable[] =
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every character outside the alphabet decodes as 0.
constexpr std::array<quint8, 256> MakeDecodeTable() {
    std::array<quint8, 256> table{};
    for (quint8 i = 0; i < 64; ++i)
        table[static_cast<quint8>(EncodeTable[i])] = i;
    return table;
}
constexpr std::array<quint8, 256> DecodeTable = MakeDecodeTable();

// Length of the text of n bytes, line ends included.
qsizetype EncodedLength(qint64 n) {
    const qint64 chars = (n + 2) / 3 * 4;
    const qint64 lineEnds = chars > LineLength ? chars / LineLength : 0;
    return static_cast<qsizetype>(chars + 2 * lineEnds);
}

// Writes the Base64 of data at out, with CR LF after every complete line; column is the
// position in the current line and carries over between calls. Gives the end of the output.
char16_t* EncodeInto(const uchar* data, qsizetype size, char16_t* out, qsizetype& column,
                     bool breakLines) {
    auto put = [&](char16_t c) {
        *out++ = c;
        if (++column == LineLength && breakLines) {
            *out++ = u'\r';
            *out++ = u'\n';
            column = 0;
        }
    };
    qsizetype i = 0;
    for (; i + 3 <= size; i += 3) {
        const quint32 v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        if (column + 4 < LineLength || !breakLines) {
            out[0] = EncodeTable[v >> 18];
            out[1] = EncodeTable[(v >> 12) & 63];
            out[2] = EncodeTable[(v >> 6) & 63];
            out[3] = EncodeTable[v & 63];
            out += 4;
            column += 4;
        } else {
            put(EncodeTable[v >> 18]);
            put(EncodeTable[(v >> 12) & 63]);
            put(EncodeTable[(v >> 6) & 63]);
            put(EncodeTable[v & 63]);
        }
    }
    if (size - i == 2) {
        const quint32 v = (data[i] << 16) | (data[i + 1] << 8);
        put(EncodeTable[v >> 18]);
        put(EncodeTable[(v >> 12) & 63]);
        put(EncodeTable[(v >> 6) & 63]);
        put(u'=');
    } else if (size - i == 1) {
        const quint32 v = data[i] << 16;
        put(EncodeTable[v >> 18]);
        put(EncodeTable[(v >> 12) & 63]);
        put(u'=');
        put(u'=');
    }
    return out;
}

// Fills the block unless the file ends first; a short block is the file's last one.
qint64 ReadBlock(QFile& file, QByteArray& block) {
    qint64 filled = 0;
    while (filled < block.size()) {
        const qint64 n = file.read(block.data() + filled, block.size() - filled);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        filled += n;
    }
    return filled;
}

} // namespace

QString Base64::Encode(const QString& Source, const QString& CharSet) const {
    if (Source.isEmpty())
        return {};
    return EncodeBytes(StrToBytes(Source, CharSet));
}

QString Base64::EncodeFile(const QString& astrFile) const {
    QFile file(astrFile);
    if (!QFileInfo(astrFile).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    const qint64 size = file.size();
    // Blocks of whole groups of three, so padding can only come at the file's end.
    constexpr qint64 BlockBytes = LineBytes * 16384;
    const qsizetype length = EncodedLength(size);
    QString text = Platform::LargeBuffer::Text(length);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    char16_t* const end = out + text.size();
    QByteArray block(BlockBytes, Qt::Uninitialized);
    qsizetype column = 0;
    qint64 total = 0;
    for (;;) {
        const qint64 n = ReadBlock(file, block);
        if (n < 0)
            return {};
        if (n == 0)
            break;
        total += n;
        if (total > size) // the file grew while we read it
            return {};
        out = EncodeInto(reinterpret_cast<const uchar*>(block.constData()), n, out, column,
                         length > LineLength);
    }
    if (out != end)
        return {};
    return text;
}

QString Base64::Decode(const QString& sInput, const QString& CharSet) const {
    if (sInput.isEmpty())
        return {};
    return BytesToStr(DecodeToBytes(sInput), CharSet);
}

ErrorInfo Base64::DecodeToFile(const QString& sInput, const QString& sFileName) const {
    // Besides its own number, the run-time's: 75 path/file access error, 57 device I/O error.
    const QString source = QStringLiteral("Base64.DecodeToFile");
    if (QFileInfo(sFileName).isFile())
        return {FileExistsError, source, QStringLiteral("File already exists.")};
    QFile file(sFileName);
    // NewOnly: a file that appeared since the check is not overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return {75, source, file.errorString()};
    const QByteArray bytes = DecodeToBytes(sInput);
    if (file.write(bytes) != bytes.size()) {
        ErrorInfo error{57, source, file.errorString()};
        file.remove();
        return error;
    }
    return {};
}

QByteArray Base64::StrToBytes(const QString& text, const QString& charSet) {
    return Platform::Charset::ToBytes(text, charSet).value_or(QByteArray());
}

QString Base64::BytesToStr(const QByteArray& bytes, const QString& charSet) {
    if (bytes.isEmpty())
        return {};
    return Platform::Charset::ToText(bytes, charSet).value_or(QString());
}

QString Base64::EncodeBytes(const QByteArray& bytes) {
    const qsizetype length = EncodedLength(bytes.size());
    QString text = Platform::LargeBuffer::Text(length);
    qsizetype column = 0;
    EncodeInto(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(),
               reinterpret_cast<char16_t*>(text.data()), column, length > LineLength);
    return text;
}

QByteArray Base64::DecodeToBytes(const QString& text) {
    // Every CR LF pair and every "=" go; any other character counts by its low 8 bits.
    QByteArray bytes = Platform::LargeBuffer::Bytes(text.size() / 4 * 3 + 3);
    char* out = bytes.data();
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    quint32 group = 0;
    int count = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i];
        if (c == u'=')
            continue;
        if (c == u'\r' && i + 1 < size && in[i + 1] == u'\n') {
            ++i;
            continue;
        }
        group = (group << 6) | DecodeTable[c & 0xFF];
        if (++count == 4) {
            out[0] = static_cast<char>(group >> 16);
            out[1] = static_cast<char>(group >> 8);
            out[2] = static_cast<char>(group);
            out += 3;
            group = 0;
            count = 0;
        }
    }
    // Two values left give one byte, three give two; one gives nothing.
    if (count == 2) {
        *out++ = static_cast<char>(group >> 4);
    } else if (count == 3) {
        *out++ = static_cast<char>(group >> 10);
        *out++ = static_cast<char>(group >> 2);
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}

} // namespace Fundal
