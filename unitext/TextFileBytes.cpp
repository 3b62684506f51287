/*
 * Turns a file's bytes into text and back. DetectMark finds a leading byte order mark, and Decode
 * dispatches on it to the UTF-16, UTF-32, UTF-7 and UTF-8 readers. Without a mark, Decode falls
 * back to UTF-8 sniffing or a code page. Encode runs the other way and puts the mark named by bom
 * before the encoded text. The system code page goes to the platform's ANSI helpers, and every
 * other number goes to CodepageConverter.
 */
#include "unitext/TextFileBytes.h"

#include "unitext/CodepageConverter.h"
#include "unitext/UniTextTypes.h"

#include "platform/charset/Ansi.h"

#include <QtEndian>

namespace Lumitext {
namespace {

// DetectMark tests the UTF-32 marks before the UTF-16 ones because the UTF-32 little-endian mark
// begins with the UTF-16 little-endian one.
const QByteArray kUtf32Be("\x00\x00\xFE\xFF", 4);
const QByteArray kUtf32Le("\xFF\xFE\x00\x00", 4);
const QByteArray kUtf16Be("\xFE\xFF", 2);
const QByteArray kUtf16Le("\xFF\xFE", 2);
const QByteArray kUtf8("\xEF\xBB\xBF", 3);
const QByteArray kUtf7Lead("+/v8");
const QByteArray kUtf7("+/v8-");

// UTF-8 sniffing looks at no more than this many bytes after the mark; later bytes are not judged.
constexpr int kSniffBytes = 2048;

// Reads little-endian 16-bit units. An odd trailing byte is dropped, and surrogates pass through
// unchecked.
QString Utf16Le(QByteArrayView data) {
    QString text(data.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(data.data() + 2 * i));
    return text;
}

// Writes each UTF-16 unit as two bytes with no mark; Encode prepends the mark.
QByteArray Utf16Bytes(const QString& text, bool bigEndian) {
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const quint16 unit = text.at(i).unicode();
        if (bigEndian)
            qToBigEndian(unit, bytes.data() + 2 * i);
        else
            qToLittleEndian(unit, bytes.data() + 2 * i);
    }
    return bytes;
}

// The system code page is this system's ANSI: UTF-8, and Windows-1252 for bytes that are not.
QString DecodeCodepage(const QByteArray& bytes, int codepage) {
    if (codepage == FileCodepage::SystemCodepage)
        return Platform::Ansi::Decode(bytes);
    return CodepageConverter::Decode(bytes, codepage);
}

std::optional<QByteArray> EncodeCodepage(const QString& text, int codepage) {
    if (codepage == FileCodepage::SystemCodepage)
        return Platform::Ansi::Encode(text);
    return CodepageConverter::Encode(text, codepage);
}

} // namespace

// Each check also needs at least one byte past the mark. A file holding only EF BB BF therefore
// gets NoBomAnsi with DataStart 0 and is decoded on the no-mark path.
TextFileBytes::Mark TextFileBytes::DetectMark(const QByteArray& bytes) {
    const qsizetype size = bytes.size();
    if (bytes.startsWith(kUtf32Be) && size >= 5)
        return {BomValue::Utf32BigEndian, 4};
    if (bytes.startsWith(kUtf32Le) && size >= 5)
        return {BomValue::Utf32LittleEndian, 4};
    if (bytes.startsWith(kUtf16Be) && size >= 3)
        return {BomValue::Utf16BigEndian, 2};
    if (bytes.startsWith(kUtf16Le) && size >= 3)
        return {BomValue::Utf16LittleEndian, 2};
    if (bytes.startsWith(kUtf8) && size >= 4)
        return {BomValue::Utf8Bom, 3};
    if (bytes.startsWith(kUtf7) && size >= 6)
        return {BomValue::Utf7Bom, 5};
    return {BomValue::NoBomAnsi, 0};
}

// ASCII bytes and the bytes FE and FF are skipped, and a continuation byte where a lead is
// expected fails. The lead's top bits give the continuation count n, e.g. E3 gives 2 and C3 gives
// 1. A sequence that would run past the sample's end stops the scan instead of failing.
bool TextFileBytes::IsUtf8(const QByteArray& bytes, int maxBytes) {
    if (maxBytes < 0)
        return false;
    const qsizetype length = std::min<qsizetype>(maxBytes, bytes.size());
    int valid = 0;
    qsizetype i = 0;
    while (i < length) {
        const auto byte = static_cast<quint8>(bytes.at(i));
        if (byte <= 0x7F || byte == 0xFE || byte == 0xFF) {
            ++i;
            continue;
        }
        if (byte <= 0xBF)
            return false;
        const int n = (byte & 0xFC) == 0xFC   ? 5
                      : (byte & 0xF8) == 0xF8 ? 4
                      : (byte & 0xF0) == 0xF0 ? 3
                      : (byte & 0xE0) == 0xE0 ? 2
                                              : 1;
        if (i + n >= length)
            break;
        for (int k = 1; k <= n; ++k) {
            const auto next = static_cast<quint8>(bytes.at(i + k));
            if (next < 0x80 || next > 0xBF)
                return false;
        }
        ++valid;
        i += n + 1;
    }
    // An all-ASCII sample has no multi-byte sequence, so it counts as not UTF-8 and is left to the
    // code page.
    return valid >= 1;
}

// Values above 0xFFFF become a surrogate pair, e.g. 0x1F600 gives D83D DE00. Values past 0x10FFFF
// are dropped, and so are trailing bytes short of four.
QString TextFileBytes::Utf32ToText(const QByteArray& data, bool bigEndian) {
    QString text;
    text.reserve(data.size() / 4);
    for (qsizetype i = 0; i + 4 <= data.size(); i += 4) {
        const quint32 value = bigEndian ? qFromBigEndian<quint32>(data.constData() + i)
                                        : qFromLittleEndian<quint32>(data.constData() + i);
        if (value <= 0xFFFF) {
            text.append(QChar(static_cast<char16_t>(value)));
        } else if (value <= 0x10FFFF) {
            text.append(QChar(static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10))));
            text.append(QChar(static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF))));
        }
    }
    return text;
}

QByteArray TextFileBytes::TextToUtf32(const QString& text, bool bigEndian) {
    QByteArray bytes;
    bytes.reserve(text.size() * 4);
    char unit[4];
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone low surrogate is not a high one, so it is written as its own 32-bit value.
        const char16_t c = text.at(i).unicode();
        quint32 value = c;
        if (QChar::isHighSurrogate(c)) {
            // A high surrogate without its low half is left out: it names no character.
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                continue;
            // Combines the pair and advances past the low half, so D83D DE00 gives 0x1F600.
            value = 0x10000 + ((c & 0x3FFu) << 10) + (text.at(++i).unicode() & 0x3FFu);
        }
        if (bigEndian)
            qToBigEndian(value, unit);
        else
            qToLittleEndian(value, unit);
        bytes.append(unit, 4);
    }
    return bytes;
}

QString TextFileBytes::Decode(const QByteArray& bytes, bool autodetectUtf8, int codepage,
                              int& bom) {
    if (bytes.isEmpty())
        return {};
    const Mark mark = DetectMark(bytes);
    bom = mark.Bom;
    const QByteArray data = bytes.sliced(mark.DataStart);
    switch (mark.Bom) {
    case BomValue::Utf16LittleEndian:
        return Utf16Le(data);
    case BomValue::Utf16BigEndian: {
        // Swapping each byte pair gives the little-endian layout that Utf16Le reads. An odd last
        // byte stays in place and is dropped there.
        QByteArray swapped = data;
        for (qsizetype i = 0; i + 1 < swapped.size(); i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        return Utf16Le(swapped);
    }
    case BomValue::Utf32LittleEndian:
        return Utf32ToText(data, false);
    case BomValue::Utf32BigEndian:
        return Utf32ToText(data, true);
    case BomValue::Utf7Bom:
        // The same 65000 is passed to CodepageConverter for UTF-7 in Encode.
        return CodepageConverter::Decode(data, 65000);
    case BomValue::Utf8Bom:
        return QString::fromUtf8(data);
    default:
        // Without a mark, UTF-8 is chosen only on request and only when the sniff finds a
        // multi-byte sequence. In that case bom reports NoBomUtf8 rather than NoBomAnsi.
        if (autodetectUtf8 && IsUtf8(data, kSniffBytes)) {
            bom = BomValue::NoBomUtf8;
            return QString::fromUtf8(data);
        }
        return DecodeCodepage(data, codepage);
    }
}

// A file with a mark, an empty file and the system code page never need CodepageConverter.
// Otherwise, a file that sniffs as UTF-8 is readable whatever the code page.
bool TextFileBytes::Readable(const QByteArray& bytes, bool autodetectUtf8, int codepage) {
    const Mark mark = DetectMark(bytes);
    if (bytes.isEmpty() || mark.Bom != BomValue::NoBomAnsi ||
        codepage == FileCodepage::SystemCodepage)
        return true;
    if (autodetectUtf8 && IsUtf8(bytes.sliced(mark.DataStart), kSniffBytes))
        return true;
    return CodepageConverter::Converts(codepage);
}

std::optional<QByteArray> TextFileBytes::Encode(const QString& text, int bom, int codepage) {
    switch (bom) {
    case BomValue::NoBomAnsi:
        return EncodeCodepage(text, codepage);
    case BomValue::NoBomUtf8:
        return text.toUtf8();
    // UTF-8 and UTF-16 get their mark prepended as bytes, while UTF-32 prepends U+FEFF to the text
    // and lets TextToUtf32 encode it.
    case BomValue::Utf8Bom:
        return kUtf8 + text.toUtf8();
    case BomValue::Utf7Bom: {
        const std::optional<QByteArray> utf7 = CodepageConverter::Encode(text, 65000);
        // A failed UTF-7 conversion gives nothing rather than a bare mark.
        return utf7 ? std::optional(kUtf7 + *utf7) : std::nullopt;
    }
    case BomValue::Utf16LittleEndian:
        return kUtf16Le + Utf16Bytes(text, false);
    case BomValue::Utf16BigEndian:
        return kUtf16Be + Utf16Bytes(text, true);
    case BomValue::Utf32LittleEndian:
        return TextToUtf32(QChar(0xFEFF) + text, false);
    case BomValue::Utf32BigEndian:
        return TextToUtf32(QChar(0xFEFF) + text, true);
    default:
        return std::nullopt;
    }
}

} // namespace Lumitext
