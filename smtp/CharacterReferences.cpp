/*
 * Decodes HTML character references in an attribute value. InAttribute finds each "&" and asks
 * reference to decode it. reference sends "&#" to numeric and anything else to longestName, which
 * binary-searches the sorted Table for the longest matching prefix. Any "&" that does not start a
 * reference is copied as plain text.
 */
#include "smtp/CharacterReferences.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace Qpx {

namespace {

bool isAsciiAlphanumeric(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

int digitValue(QChar c, int base) {
    // Starting at 16 makes any non-hex character fail v < base for both bases; in base 10, 'a'
    // gives 10 and fails as well.
    int v = 16;
    if (c >= u'0' && c <= u'9')
        v = c.unicode() - u'0';
    else if (c >= u'a' && c <= u'f')
        v = c.unicode() - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        v = c.unicode() - u'A' + 10;
    return v < base ? v : -1;
}

// The numeric character reference end state's replacements.
char32_t numericCodePoint(char32_t code) {
    static constexpr char16_t windows1252[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    // Zero, values above 0x10FFFF and surrogates all become U+FFFD.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0xFFFD;
    // Codes 0x80 to 0x9F are looked up by index code - 0x80, so 0x80 takes entry 0.
    if (code >= 0x80 && code <= 0x9F)
        return windows1252[code - 0x80];
    return code;
}

// The longest name of the table that the text starts with.
const CharacterReferences::Named* longestName(QStringView text) {
    const CharacterReferences::Named* begin = CharacterReferences::Table;
    const CharacterReferences::Named* end = begin + CharacterReferences::TableSize;
    // Names longer than 32 characters are never matched.
    constexpr qsizetype longest = 32;
    char name[longest + 1] = {};
    qsizetype length = 0;
    for (; length < std::min(text.size(), longest); ++length) {
        const QChar c = text[length];
        if (!isAsciiAlphanumeric(c) && c != u';')
            break;
        name[length] = char(c.unicode());
        // The ";" is kept as part of the name and ends the scan.
        if (c == u';') {
            ++length;
            break;
        }
    }
    // Shorter prefixes are tried one by one, so "abcd" tries "abcd", then "abc", "ab" and "a".
    // This needs Table sorted by strcmp.
    for (; length > 0; --length) {
        name[length] = 0;
        const auto found = std::lower_bound(begin, end, name, [](const auto& entry, const char* n) {
            return std::strcmp(entry.name, n) < 0;
        });
        if (found != end && std::strcmp(found->name, name) == 0)
            return found;
    }
    return nullptr;
}

struct Decoded {
    QString text;
    qsizetype length; // of the reference, "&" included
};

std::optional<Decoded> numeric(QStringView text) {
    qsizetype at = 2; // past "&#"
    int base = 10;
    if (at < text.size() && (text[at] == u'x' || text[at] == u'X')) {
        base = 16;
        ++at;
    }
    const qsizetype digits = at;
    char32_t code = 0;
    for (int v = 0; at < text.size() && (v = digitValue(text[at], base)) >= 0; ++at)
        code = std::min<char32_t>(code * base + v, 0x110000); // past the range stays past it
    // "&#" or "&#x" with no digits after it is not a reference, and the "&" stays as text.
    if (at == digits)
        return std::nullopt;
    // The closing ";" is optional and is consumed only when present.
    if (at < text.size() && text[at] == u';')
        ++at;
    code = numericCodePoint(code);
    return Decoded{QString::fromUcs4(&code, 1), at};
}

std::optional<Decoded> reference(QStringView text) {
    if (text.size() < 2)
        return std::nullopt;
    if (text[1] == u'#')
        return numeric(text);
    const CharacterReferences::Named* named = longestName(text.sliced(1));
    if (!named)
        return std::nullopt;
    const qsizetype length = 1 + qsizetype(std::strlen(named->name));
    // In an attribute a legacy name without ";" before "=" or a letter or digit is plain text.
    if (named->name[length - 2] != ';' && length < text.size() &&
        (text[length] == u'=' || isAsciiAlphanumeric(text[length])))
        return std::nullopt;
    const char32_t points[2] = {named->first, named->second};
    // A zero second code point means the reference stands for a single character.
    return Decoded{QString::fromUcs4(points, named->second ? 2 : 1), length};
}

} // namespace

QString CharacterReferences::InAttribute(QStringView value) {
    if (!value.contains(u'&'))
        return value.toString();
    QString text;
    text.reserve(value.size());
    qsizetype from = 0;
    // from moves past each decoded reference, so decoded text is never scanned again.
    for (qsizetype at = value.indexOf(u'&'); at >= 0; at = value.indexOf(u'&', from)) {
        text += value.sliced(from, at - from);
        if (const std::optional<Decoded> decoded = reference(value.sliced(at))) {
            text += decoded->text;
            from = at + decoded->length;
        } else {
            text += u'&';
            from = at + 1;
        }
    }
    return text + value.sliced(from);
}

} // namespace Qpx
