/*
 * Tells whether a text holds any character listed for a MIME charset label. The trimmed,
 * lower-cased label picks one of four tables of inclusive code-unit ranges. A label with no table
 * always gives false.
 */
#include "platform/charset/MisreadCharacters.h"

#include <algorithm>
#include <span>

namespace Platform {

namespace {

// An inclusive range of UTF-16 code units; a single character has first equal to last.
struct Range {
    char16_t first;
    char16_t last;
};

constexpr Range Big5[] = {
    {0x0080, 0x0080}, {0x00AF, 0x00AF}, {0x2027, 0x2027}, {0x2215, 0x2215},
    {0x2295, 0x2295}, {0x2299, 0x2299}, {0xE000, 0xF8FF}, {0xFE51, 0xFE51},
    {0xFE68, 0xFE68}, {0xFF5E, 0xFF5E}, {0xFFE0, 0xFFE1}, {0xFFE5, 0xFFE5},
};

constexpr Range EucKr[] = {{0x0080, 0x009F}, {0x3164, 0x3164}};

constexpr Range Gb18030[] = {
    {0x1E3F, 0x1E3F}, {0x9FB4, 0x9FBB}, {0xE5E5, 0xE5E5}, {0xE78D, 0xE796}, {0xE7C7, 0xE7C7},
    {0xE81E, 0xE81E}, {0xE826, 0xE826}, {0xE82B, 0xE82C}, {0xE832, 0xE832}, {0xE843, 0xE843},
    {0xE854, 0xE854}, {0xE864, 0xE864}, {0xFE10, 0xFE19},
};

constexpr Range Gbk[] = {{0x20AC, 0x20AC}};

// Each table is reached by several aliases. For example, " CP936 " picks the gbk table.
std::span<const Range> RangesOf(const QString& charset) {
    const QString name = charset.trimmed().toLower();
    if (name == u"big5" || name == u"big5-tw" || name == u"csbig5")
        return Big5;
    if (name == u"euc-kr" || name == u"cseuckr" || name == u"ks_c_5601-1987")
        return EucKr;
    if (name == u"gb18030")
        return Gb18030;
    if (name == u"gbk" || name == u"cp936")
        return Gbk;
    return {};
}

} // namespace

bool MisreadCharacters::In(const QString& text, const QString& charset) {
    const std::span<const Range> ranges = RangesOf(charset);
    if (ranges.empty())
        return false;
    // Every range lies in the basic plane; a surrogate falls in none.
    return std::any_of(text.cbegin(), text.cend(), [ranges](QChar c) {
        // Every code unit is checked against every range of the table. For example, "€" (U+20AC)
        // is found under "gbk" but under "big5" falls in no range, so the result is false.
        return std::any_of(ranges.begin(), ranges.end(), [c](const Range& r) {
            return c.unicode() >= r.first && c.unicode() <= r.last;
        });
    });
}

} // namespace Platform
