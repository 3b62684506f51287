/*
 * Converts whole texts between QString and numbered code pages by way of ICU converter names. A
 * fixed table maps each page number to a converter name, and every entry point starts with that
 * lookup, so an unlisted page yields an empty name and then empty text, false or nothing. Converts
 * only checks whether ICU can open the name. Decode hands the bytes to the platform charset layer.
 * Encode drives ICU directly so it can choose the substitute character. No state is kept beyond
 * the static table.
 */
#include "unitext/CodepageConverter.h"

#include "platform/charset/Charset.h"

#include <unicode/ucnv.h>

#include <map>
#include <memory>

namespace Lumitext {
namespace {

// The file code pages a box offers, by number. 932, 936, 949 and 950 are the Windows variants,
// not the plain standards they extend. 1361 and 10001/10004 have no converter here.
const std::map<int, const char*>& Pages() {
    // A function-local static, built once on the first call and shared by every later lookup.
    static const std::map<int, const char*> pages = {
        {28591, "ISO-8859-1"},    {28592, "ISO-8859-2"},     {28593, "ISO-8859-3"},
        {28594, "ISO-8859-4"},    {28595, "ISO-8859-5"},     {28596, "ISO-8859-6"},
        {28597, "ISO-8859-7"},    {28598, "ISO-8859-8"},     {28599, "ISO-8859-9"},
        {28605, "ISO-8859-15"},   {54936, "GB18030"},        {932, "windows-932"},
        {936, "windows-936"},     {949, "windows-949"},      {950, "windows-950"},
        {1250, "windows-1250"},   {1251, "windows-1251"},    {1252, "windows-1252"},
        {1253, "windows-1253"},   {1254, "windows-1254"},    {1255, "windows-1255"},
        {1256, "windows-1256"},   {1257, "windows-1257"},    {1258, "windows-1258"},
        {874, "windows-874"},     {437, "ibm-437"},          {720, "ibm-720"},
        {737, "ibm-737"},         {775, "ibm-775"},          {850, "ibm-850"},
        {852, "ibm-852"},         {855, "ibm-855"},          {857, "ibm-857"},
        {858, "ibm-858"},         {862, "ibm-862"},          {866, "ibm-866"},
        {10000, "macintosh"},     {10001, "x-mac-japanese"}, {10004, "x-mac-arabic"},
        {10006, "x-mac-greek"},   {10007, "x-mac-cyrillic"}, {10029, "x-mac-centraleurroman"},
        {10081, "x-mac-turkish"}, {1361, "windows-1361"},    {65001, "UTF-8"},
        {65000, "UTF-7"},
    };
    return pages;
}

} // namespace

QByteArray CodepageConverter::ConverterName(int codepage) {
    const auto found = Pages().find(codepage);
    // For example, 1252 gives "windows-1252", while an unlisted number such as 1200 gives an empty
    // array. Each caller reads that empty array as "cannot convert".
    return found == Pages().end() ? QByteArray() : QByteArray(found->second);
}

bool CodepageConverter::Converts(int codepage) {
    const QByteArray name = ConverterName(codepage);
    if (name.isEmpty())
        return false;
    UErrorCode error = U_ZERO_ERROR;
    // The converter is opened only to see whether ICU knows the name. U_SUCCESS also holds for ICU
    // warnings, so a name that opens with a warning still counts as converting.
    UConverter* converter = ucnv_open(name.constData(), &error);
    ucnv_close(converter);
    return U_SUCCESS(error);
}

QString CodepageConverter::Decode(const QByteArray& bytes, int codepage) {
    const QByteArray name = ConverterName(codepage);
    // Empty input and an unlisted page both give empty text, so an empty result does not say which
    // case occurred.
    if (bytes.isEmpty() || name.isEmpty())
        return {};
    // A failed decode in the charset layer comes back as no value and is turned into empty text
    // here as well.
    return Platform::Charset::ToText(bytes, QString::fromLatin1(name)).value_or(QString());
}

// A character the page lacks becomes "?", as text files written on Windows show it; ICU's own
// substitute for many pages is a control character.
std::optional<QByteArray> CodepageConverter::Encode(const QString& text, int codepage) {
    const QByteArray name = ConverterName(codepage);
    if (name.isEmpty())
        return std::nullopt;
    UErrorCode error = U_ZERO_ERROR;
    // ucnv_close is the deleter, so the converter is closed on every return path below, the early
    // ones included.
    const std::unique_ptr<UConverter, void (*)(UConverter*)> converter(
        ucnv_open(name.constData(), &error), ucnv_close);
    if (U_FAILURE(error))
        return std::nullopt;
    // Empty text is checked only after the open succeeds, so a page ICU lacks still gives no value
    // rather than an empty byte array.
    if (text.isEmpty())
        return QByteArray();
    ucnv_setSubstChars(converter.get(), "?", 1, &error);
    // A failure to set "?" is dropped and conversion goes on with ICU's default substitute. The
    // error is reset because ICU calls do nothing when handed a failing code.
    error = U_ZERO_ERROR;
    // The buffer is sized to ICU's upper bound for this many UTF-16 units at the converter's
    // widest character. This lets the single ucnv_fromUChars call finish without a buffer-overflow
    // error.
    const auto capacity = static_cast<int32_t>(
        UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(converter.get())));
    QByteArray bytes(capacity, Qt::Uninitialized);
    const int32_t length = ucnv_fromUChars(converter.get(), bytes.data(), capacity,
                                           reinterpret_cast<const UChar*>(text.utf16()),
                                           static_cast<int32_t>(text.size()), &error);
    if (U_FAILURE(error))
        return std::nullopt;
    // The buffer was left uninitialized, so it is cut to the byte count ICU actually wrote.
    bytes.truncate(length);
    return bytes;
}

} // namespace Lumitext
