/*
 * Decides whether a stored subject is Base64 of UTF-8 text or a plain subject. Decoding is tried
 * only when the value has the Base64 shape, and its result is kept only when it reads as text
 * someone typed; anything else comes back marked as written.
 */
#include "mailcore/services/StoredSubject.h"

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>

namespace Mailcore {

namespace {

// Text a user could have typed: more than NULs, and no controls but the line breaks, Tab and
// NUL that the header writer blanks.
bool Sensible(const QString& text) {
    const bool controls = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        const bool kept = u == u'\t' || u == u'\r' || u == u'\n' || u == 0;
        // C0 and C1 controls mark decoded garbage; a plain word whose letters happen to form
        // Base64 usually decodes to such bytes or to invalid UTF-8, and so stays as written.
        return !kept && (u < 0x20 || (u >= 0x7F && u <= 0x9F));
    });
    const bool typed = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c != u'\0'; });
    return !controls && typed;
}

} // namespace

StoredSubject StoredSubject::Read(const QString& value) {
    if (value.isEmpty())
        return {};
    const QByteArray ascii = value.toLatin1();
    // The Latin-1 round trip requires every character to be a single byte, so the alphabet test
    // runs on the value itself, and the length must be a multiple of four.
    const bool base64Shape = value.size() % 4 == 0 && QString::fromLatin1(ascii) == value &&
                             std::all_of(ascii.cbegin(), ascii.cend(), [](char c) {
                                 return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                        (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
                             });
    if (base64Shape) {
        const auto decoded =
            QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = utf8(*decoded);
            if (!utf8.hasError() && Sensible(text))
                return {text, false};
        }
    }
    return {value, true};
}

} // namespace Mailcore
