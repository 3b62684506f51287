/*
 * Converts a Unicode domain name to its ASCII (punycode) form with ICU's UTS #46 processing. It
 * gives an empty array on any failure and on any IDNA error except the hyphen rules.
 */
#include "platform/text/DomainName.h"

#include <unicode/uidna.h>

#include <memory>

namespace Platform {

namespace {

// Hyphens are not judged, as browsers do not judge them.
constexpr uint32_t HyphenErrors =
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

} // namespace

QByteArray DomainName::ToAscii(const QString& domain) {
    UErrorCode error = U_ZERO_ERROR;
    // A new ICU converter is opened for each call, and unique_ptr closes it on every return path.
    const std::unique_ptr<UIDNA, void (*)(UIDNA*)> idna(
        uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_USE_STD3_RULES | UIDNA_CHECK_BIDI |
                            UIDNA_CHECK_CONTEXTJ,
                        &error),
        uidna_close);
    // An ICU open that fails returns empty, and so does empty input.
    if (U_FAILURE(error) || domain.isEmpty())
        return {};
    const QByteArray name = domain.toUtf8();
    // The buffer is four times the UTF-8 length, at least 256 bytes. If the output does not fit,
    // ICU reports an overflow, which counts as a failure and gives empty.
    QByteArray ascii(qMax<qsizetype>(name.size() * 4, 256), Qt::Uninitialized);
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length =
        uidna_nameToASCII_UTF8(idna.get(), name.constData(), int32_t(name.size()), ascii.data(),
                               int32_t(ascii.size()), &info, &error);
    // Every IDNA error refuses the name except the three hyphen ones.
    if (U_FAILURE(error) || (info.errors & ~HyphenErrors) != 0 || length <= 0)
        return {};
    ascii.truncate(length);
    return ascii;
}

} // namespace Platform
