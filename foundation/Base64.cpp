#include "foundation/Base64.h"

#include "foundation/Base64Stream.h"

#include "platform/charset/Charset.h"
#include "platform/charset/LargeBuffer.h"
#include "platform/files/StoredFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstring>

namespace Fundal {
namespace {

constexpr char16_t EncodeTable[] =
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every character outside the alphabet decodes as 0. The low bytes of "=" and CR also carry
// Special, so that a group of four ordinary characters is told by one test.
constexpr quint8 Special = 0x80;
constexpr std::array<quint8, 256> MakeDecodeTable() {
    std::array<quint8, 256> table{};
    for (quint8 i = 0; i < 64; ++i)
        table[static_cast<quint8>(EncodeTable[i])] = i;
    table[u'='] = Special;
    table[u'\r'] = Special;
    return table;
}
constexpr std::array<quint8, 256> DecodeTable = MakeDecodeTable();

// Reads exactly size bytes into block; false when the file ends first or a read fails.
bool ReadExactly(QFile& file, char* block, qint64 size) {
    for (qint64 filled = 0; filled < size;) {
        const qint64 n = file.read(block + filled, size - filled);
        if (n <= 0)
            return false;
        filled += n;
    }
    return true;
}

// UTF-16 units converted to UTF-8 at a time, and the bytes of a file or decoded text held at a
// time: whole lines of Base64, so that padding can only come at the end.
constexpr qsizetype TextStep = 16 * 1024;
constexpr qsizetype ByteStep = Base64Stream::LineBytes * 16384;
// The bytes of a file read at a time: small enough to stay in the cache while encoded.
constexpr qsizetype ReadStep = Base64Stream::LineBytes * 2048;

bool IsUtf8(const QString& charSet) {
    return charSet.compare(u"utf-8", Qt::CaseInsensitive) == 0 ||
           charSet.compare(u"utf8", Qt::CaseInsensitive) == 0;
}

// The UTF-8 length of the text as Qt writes it: an unpaired surrogate becomes U+FFFD.
qint64 Utf8Length(QStringView text) {
    qint64 length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            length += 1;
        } else if (c < 0x800) {
            length += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                   QChar::isLowSurrogate(text[i + 1].unicode())) {
            length += 4;
            ++i;
        } else {
            length += 3;
        }
    }
    return length;
}

// The bytes at the end of a piece that start a UTF-8 sequence the piece does not finish.
qsizetype UnfinishedTail(const char* bytes, qsizetype size) {
    for (qsizetype back = 1; back <= qMin<qsizetype>(3, size); ++back) {
        const auto b = static_cast<uchar>(bytes[size - back]);
        if ((b & 0xC0) == 0x80)
            continue;
        const qsizetype needed = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return needed > back ? back : 0;
    }
    return 0;
}

// Turns decoded UTF-8 handed over in pieces into text sized in advance, as one conversion
// of the whole would: a sequence cut at the end of a piece waits for the next, and only a
// mark at the very start is dropped.
class Utf8Stream {
public:
    explicit Utf8Stream(QChar* out) : out_(out) {}

    // Converts all but an unfinished tail, which is moved to the front of bytes; gives the
    // tail's length.
    qsizetype Add(char* bytes, qsizetype size, bool last) {
        QByteArrayView piece(bytes, size);
        if (first_ && piece.startsWith("\xEF\xBB\xBF"))
            piece = piece.sliced(3);
        first_ = false;
        const qsizetype tail = last ? 0 : UnfinishedTail(piece.data(), piece.size());
        out_ = decoder_.appendToBuffer(out_, piece.first(piece.size() - tail));
        std::memmove(bytes, piece.data() + piece.size() - tail, tail);
        return tail;
    }

    QChar* End() const { return out_; }

private:
    QStringDecoder decoder_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom};
    QChar* out_;
    bool first_ = true;
};

// Decodes the text into out. Whenever step bytes or more stand there, and once at the end,
// flush(size, last) takes them and gives how many it left at the front of out, after which
// decoding goes on, or -1 to stop, which gives false. Every CR LF pair and every "=" go; any
// other character counts by its low 8 bits.
template <typename Flush>
bool DecodeInto(const QString& text, char* out, qsizetype step, Flush&& flush) {
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    char* at = out;
    quint32 group = 0;
    int count = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (count == 0 && i + 4 <= size) {
            const quint8 a = DecodeTable[in[i] & 0xFF], b = DecodeTable[in[i + 1] & 0xFF],
                         c = DecodeTable[in[i + 2] & 0xFF], d = DecodeTable[in[i + 3] & 0xFF];
            if (((a | b | c | d) & Special) == 0) {
                group = (a << 18) | (b << 12) | (c << 6) | d;
                count = 4;
                i += 3;
            }
        }
        if (count < 4) {
            const char16_t c = in[i];
            if (c == u'=')
                continue;
            if (c == u'\r' && i + 1 < size && in[i + 1] == u'\n') {
                ++i;
                continue;
            }
            group = (group << 6) | (DecodeTable[c & 0xFF] & 63);
            ++count;
        }
        if (count == 4) {
            at[0] = static_cast<char>(group >> 16);
            at[1] = static_cast<char>(group >> 8);
            at[2] = static_cast<char>(group);
            at += 3;
            group = 0;
            count = 0;
            if (at - out >= step) {
                const qsizetype kept = flush(at - out, false);
                if (kept < 0)
                    return false;
                at = out + kept;
            }
        }
    }
    // Two values left give one byte, three give two; one gives nothing.
    if (count == 2) {
        *at++ = static_cast<char>(group >> 4);
    } else if (count == 3) {
        *at++ = static_cast<char>(group >> 10);
        *at++ = static_cast<char>(group >> 2);
    }
    return flush(at - out, true) >= 0;
}

} // namespace

QString Base64::Encode(const QString& Source, const QString& CharSet) const {
    if (Source.isEmpty())
        return {};
    if (!IsUtf8(CharSet))
        return EncodeBytes(StrToBytes(Source, CharSet));
    // The UTF-8 bytes go through a small buffer, never whole.
    const qint64 utf8Length = Utf8Length(Source);
    QString text = Platform::LargeBuffer::Text(Base64Stream::Length(utf8Length));
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    Base64Stream stream(utf8Length > Base64Stream::LineBytes);
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    QByteArray bytes(encoder.requiredSpace(TextStep), Qt::Uninitialized);
    for (qsizetype at = 0; at < Source.size();) {
        qsizetype n = qMin(TextStep, Source.size() - at);
        if (at + n < Source.size() && Source.at(at + n - 1).isHighSurrogate())
            --n; // a pair stays together
        const char* end = encoder.appendToBuffer(bytes.data(), QStringView(Source).sliced(at, n));
        out = stream.Add(reinterpret_cast<const uchar*>(bytes.constData()), end - bytes.constData(),
                         out);
        at += n;
    }
    stream.Finish(out);
    return text;
}

QString Base64::EncodeFile(const QString& astrFile) const {
    QFile file;
    if (!Platform::StoredFile::Open(astrFile, Platform::StoredFile::Kind::Copied, file))
        return {};
    // The size taken now is what is encoded: a file still being written gives what it held
    // then; one that shrinks meanwhile gives nothing, as it cannot be read to that size.
    const qint64 size = file.size();
    QString text = Platform::LargeBuffer::Text(Base64Stream::Length(size));
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    Base64Stream stream(size > Base64Stream::LineBytes);
    QByteArray block(qMin<qint64>(ReadStep, size), Qt::Uninitialized);
    for (qint64 left = size; left > 0;) {
        const qint64 n = qMin<qint64>(left, ReadStep);
        if (!ReadExactly(file, block.data(), n))
            return {};
        out = stream.Add(reinterpret_cast<const uchar*>(block.constData()), n, out);
        left -= n;
    }
    stream.Finish(out);
    return text;
}

QString Base64::Decode(const QString& sInput, const QString& CharSet) const {
    if (sInput.isEmpty())
        return {};
    if (!IsUtf8(CharSet))
        return BytesToStr(DecodeToBytes(sInput), CharSet);
    // The bytes go through a small buffer into the text, never whole. A UTF-8 byte gives at
    // most one UTF-16 unit.
    QString text = Platform::LargeBuffer::Text(sInput.size() / 4 * 3 + 3);
    Utf8Stream utf8(text.data());
    QByteArray bytes(ByteStep + 8, Qt::Uninitialized);
    DecodeInto(sInput, bytes.data(), ByteStep,
               [&](qsizetype size, bool last) { return utf8.Add(bytes.data(), size, last); });
    text.truncate(utf8.End() - text.constData());
    return text;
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
    // The bytes go out through one small buffer, never whole.
    const qsizetype step = qMin(ByteStep, sInput.size() / 4 * 3);
    QByteArray block(step + 8, Qt::Uninitialized);
    const bool written = DecodeInto(sInput, block.data(), step, [&](qsizetype size, bool) {
        return file.write(block.constData(), size) == size ? 0 : -1;
    });
    if (!written) {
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
    QString text = Platform::LargeBuffer::Text(Base64Stream::Length(bytes.size()));
    Base64Stream stream(bytes.size() > Base64Stream::LineBytes);
    char16_t* out = stream.Add(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(),
                               reinterpret_cast<char16_t*>(text.data()));
    stream.Finish(out);
    return text;
}

QByteArray Base64::DecodeToBytes(const QString& text) {
    const qsizetype capacity = text.size() / 4 * 3 + 3;
    QByteArray bytes = Platform::LargeBuffer::Bytes(capacity);
    DecodeInto(text, bytes.data(), capacity, [&](qsizetype size, bool) {
        bytes.truncate(size);
        return 0;
    });
    return bytes;
}

} // namespace Fundal
