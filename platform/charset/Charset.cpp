/*
 * Converts text to and from a named character set through an ICU converter opened for each call
 * and closed by the unique_ptr's deleter. Both directions work from the converter's canonical
 * name. UTF-8 goes through Qt's codec into LargeBuffer memory. Other sets go through one ICU call
 * into a buffer sized for the worst case, which is then cut to the length written. Byte-order
 * marks also come from that canonical name, so only UTF-8 and the two fixed-order UTF-16 sets ever
 * get one.
 */
#include "platform/charset/Charset.h"

#include "platform/charset/LargeBuffer.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <unicode/ucnv.h>

#include <memory>

namespace Platform {
namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// The Windows names of UTF-16 carry a byte order of their own; ICU's "UTF-16" would guess one.
QByteArray IcuName(const QString& charset) {
    // The lowered copy is used only to spot the Windows names. Any other name goes to ICU trimmed,
    // with its case as given.
    const QString name = charset.trimmed().toLower();
    if (name == u"unicode" || name == u"utf-16")
        return "UTF-16LE";
    if (name == u"unicodefffe")
        return "UTF-16BE";
    return charset.trimmed().toLatin1();
}

Converter Open(const QString& charset) {
    const QByteArray name = IcuName(charset);
    if (name.isEmpty()) // ICU reads "" as its default converter
        return nullptr;
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.constData(), &error));
    // An unknown name fails here, so ToBytes and ToText give no result.
    if (U_FAILURE(error))
        return nullptr;
    return converter;
}

bool IsNamed(UConverter* converter, const char* canonical) {
    UErrorCode error = U_ZERO_ERROR;
    const char* name = ucnv_getName(converter, &error);
    return U_SUCCESS(error) && ucnv_compareNames(name, canonical) == 0;
}

// Matching the canonical name means an alias such as "utf8" gets the UTF-8 mark too.
QByteArray BomOf(UConverter* converter) {
    UErrorCode error = U_ZERO_ERROR;
    const char* name = ucnv_getName(converter, &error);
    if (U_FAILURE(error))
        return {};
    if (ucnv_compareNames(name, "UTF-8") == 0)
        return QByteArray("\xEF\xBB\xBF", 3);
    if (ucnv_compareNames(name, "UTF-16LE") == 0)
        return QByteArray("\xFF\xFE", 2);
    if (ucnv_compareNames(name, "UTF-16BE") == 0)
        return QByteArray("\xFE\xFF", 2);
    return {};
}

QByteArray Utf8Bytes(const QString& text, const QByteArray& bom) {
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    // Room for the mark plus the encoder's worst case. LargeBuffer asks for huge pages when the
    // buffer is large.
    QByteArray bytes = LargeBuffer::Bytes(bom.size() + encoder.requiredSpace(text.size()));
    // The mark goes first and the text is encoded right after it. For example, a 3-byte mark and
    // "é" (two bytes in UTF-8) end as 5 bytes after the truncate.
    std::copy(bom.begin(), bom.end(), bytes.begin());
    const char* end = encoder.appendToBuffer(bytes.data() + bom.size(), text);
    bytes.truncate(end - bytes.constData());
    return bytes;
}

QString Utf8Text(QByteArrayView bytes) {
    // The caller has dropped one mark; a second one is text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    // Sized for the worst case and cut to the units actually written.
    QString text = LargeBuffer::Text(decoder.requiredSpace(bytes.size()));
    const QChar* end = decoder.appendToBuffer(text.data(), bytes);
    text.truncate(end - text.constData());
    return text;
}

} // namespace

std::optional<QByteArray> Charset::ToBytes(const QString& text, const QString& charset,
                                           bool withBom) {
    Converter converter = Open(charset);
    if (!converter)
        return std::nullopt;
    // The mark is chosen before the UTF-8 branch, so both paths carry it.
    const QByteArray bom = withBom ? BomOf(converter.get()) : QByteArray();
    if (IsNamed(converter.get(), "UTF-8")) // Qt's own UTF-8 is several times faster
        return Utf8Bytes(text, bom);
    // ICU's worst case for this length and the converter's widest character. ICU takes 32-bit
    // lengths.
    const auto capacity = static_cast<int32_t>(
        UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(converter.get())));
    QByteArray bytes(capacity, Qt::Uninitialized);
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(converter.get(), bytes.data(), capacity,
                                           reinterpret_cast<const UChar*>(text.utf16()),
                                           static_cast<int32_t>(text.size()), &error);
    // Any ICU error gives no bytes rather than a partial result.
    if (U_FAILURE(error))
        return std::nullopt;
    bytes.truncate(length);
    // For a set without a mark, bom is empty and only the bytes are returned.
    return bom + bytes;
}

std::optional<QString> Charset::ToText(const QByteArray& bytes, const QString& charset) {
    Converter converter = Open(charset);
    if (!converter)
        return std::nullopt;
    // Only the mark of the named set is dropped. For example, EF BB BF 41 read as "utf-8" gives
    // "A", while FF FE at the start of UTF-8 bytes stays as text.
    const QByteArray bom = BomOf(converter.get());
    const QByteArrayView body = !bom.isEmpty() && bytes.startsWith(bom)
                                    ? QByteArrayView(bytes).sliced(bom.size())
                                    : QByteArrayView(bytes);
    if (IsNamed(converter.get(), "UTF-8"))
        return Utf8Text(body);
    // A byte gives at most two UTF-16 units (a surrogate pair or a substitution).
    const auto capacity = static_cast<int32_t>(2 * body.size() + 2);
    QString text(capacity, Qt::Uninitialized);
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length =
        ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()), capacity, body.data(),
                      static_cast<int32_t>(body.size()), &error);
    if (U_FAILURE(error))
        return std::nullopt;
    // Cut to the UTF-16 units ICU wrote.
    text.truncate(length);
    return text;
}

} // namespace Platform
