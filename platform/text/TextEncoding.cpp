/*
 * Guesses the encoding of a byte buffer and decodes it. A byte-order mark decides first. Otherwise
 * Walk skips ASCII runs and checks each other byte as the start of a UTF-8 style sequence: one bad
 * sequence makes the whole text Ansi. Decode hands UTF-8 and UTF-16 to Charset and the rest to
 * Ansi.
 */
#include "platform/text/TextEncoding.h"

#include "platform/charset/Ansi.h"
#include "platform/charset/Charset.h"

#include <cstdint>
#include <cstring>

namespace Platform {
namespace {

// Length of a UTF-8 style step starting with lead, or 0 when lead starts none.
int StepLength(uchar lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC0 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    // Leads of five- and six-byte sequences are accepted as well, so such bytes still walk as
    // UTF-8.
    if (lead >= 0xF8 && lead <= 0xFB)
        return 5;
    if (lead >= 0xFC && lead <= 0xFD)
        return 6;
    return 0;
}

// Position of the first byte at or after i that is not ASCII, eight bytes at a time.
qsizetype SkipAscii(const uchar* data, qsizetype i, qsizetype size) {
    // If any of eight bytes has its high bit set, the fast loop stops. The remaining bytes, fewer
    // than eight or from the first non-ASCII word onward, are checked one at a time.
    constexpr std::uint64_t HighBits = 0x8080808080808080ULL;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        // memcpy reads the word without needing aligned data.
        std::memcpy(&word, data + i, 8);
        if (word & HighBits)
            break;
    }
    while (i < size && data[i] < 0x80)
        ++i;
    return i;
}

TextEncoding::Kind Walk(QByteArrayView bytes) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    bool plainOnly = true;
    for (qsizetype i = SkipAscii(data, 0, size); i < size; i = SkipAscii(data, i, size)) {
        const int step = StepLength(data[i]);
        // A lead byte that starts no sequence, or a sequence cut off at the end of the buffer,
        // makes the text Ansi.
        if (step == 0 || i + step > size)
            return TextEncoding::Kind::Ansi;
        for (int k = 1; k < step; ++k) {
            // Each byte after the lead must have the form 10xxxxxx, for example C3 A9; C3 41
            // fails.
            if ((data[i + k] & 0xC0) != 0x80)
                return TextEncoding::Kind::Ansi;
        }
        // One valid multibyte sequence is enough to make the text UTF-8 rather than ASCII.
        plainOnly = false;
        i += step;
    }
    return plainOnly ? TextEncoding::Kind::Ascii : TextEncoding::Kind::Utf8;
}

} // namespace

TextEncoding::Kind TextEncoding::Detect(QByteArrayView bytes) {
    // Byte-order marks are checked before walking, so a UTF-16 text is never read as bytes.
    if (bytes.startsWith("\xFF\xFE"))
        return Kind::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return Kind::Utf16BE;
    if (bytes.startsWith("\xEF\xBB"))
        return Kind::Utf8;
    return Walk(bytes);
}

QString TextEncoding::Decode(const QByteArray& bytes, Kind kind) {
    switch (kind) {
    case Kind::Ascii:
        // ASCII is a subset of Latin-1, so Latin-1 decoding is exact here.
        return QString::fromLatin1(bytes);
    case Kind::Utf8:
        // A failed conversion gives an empty string.
        return Charset::ToText(bytes, QStringLiteral("utf-8")).value_or(QString());
    case Kind::Utf16LE:
        return Charset::ToText(bytes, QStringLiteral("UTF-16LE")).value_or(QString());
    case Kind::Utf16BE:
        return Charset::ToText(bytes, QStringLiteral("UTF-16BE")).value_or(QString());
    case Kind::Ansi:
        break;
    }
    // Ansi, and any value not handled above, goes to Ansi::Decode.
    return Ansi::Decode(bytes);
}

qsizetype TextEncoding::Utf8BomSize(QByteArrayView bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

} // namespace Platform
