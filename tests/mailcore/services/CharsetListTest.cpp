/*
 * Tests CharsetList built from a " || "-separated text of "name | caption" pairs. Entries whose
 * name begins with an underscore are left out, and captions may repeat. GetCharsetName matches the
 * name with case, and RadioPosition marks the last entry carrying a caption. The platform-built
 * list offers UTF-8 and has no underscore names.
 */
#include "mailcore/services/CharsetList.h"

#include "ServicesTestFiles.h"

#include <gtest/gtest.h>

using Mailcore::CharsetList;

namespace {

// Five pairs; _autodetect is dropped, leaving four entries at indices 0 to 3, and the entries at 1
// and 3 share one caption.
const CharsetList List(QStringLiteral("_autodetect | Auto-Select || utf-8 | Unicode (UTF-8) || "
                                      "iso-8859-1 | Western European (ISO) || koi8-r | Cyrillic "
                                      "(KOI8-R) || x-dup | Western European (ISO)"));

TEST(CharsetListTest, PlatformEntriesAreLeftOut) {
    EXPECT_EQ(List.Captions(), (QStringList{"Unicode (UTF-8)", "Western European (ISO)",
                                            "Cyrillic (KOI8-R)", "Western European (ISO)"}));
    // HiddenEntries keeps each entry's raw "name | caption" text, starting with the first one
    // kept.
    EXPECT_EQ(List.HiddenEntries().first(), "utf-8 | Unicode (UTF-8)");
    EXPECT_TRUE(CharsetList({}).Entries().isEmpty());
}

TEST(CharsetListTest, GetCharsetNameMatchesTheNameWithCase) {
    struct Case {
        QString option, caption;
        int selected;
    };
    // Each case gives an option, the caption found and the Selected index. "UTF-8" differs from
    // "utf-8" only in case and finds no caption. The dropped "_autodetect" finds none either. Both
    // report 3, while an empty option gives the first caption with -1.
    const Case cases[] = {
        {"utf-8", "Unicode (UTF-8)", 0}, {"koi8-r", "Cyrillic (KOI8-R)", 2},
        {"", "Unicode (UTF-8)", -1},     {"UTF-8", "", 3},
        {"_autodetect", "", 3},
    };
    for (const Case& c : cases) {
        const CharsetList::Lookup found = List.GetCharsetName(c.option);
        EXPECT_EQ(found.Caption, c.caption) << qPrintable(c.option);
        EXPECT_EQ(found.Selected, c.selected) << qPrintable(c.option);
    }
    // An empty list finds nothing even for a name the full list has.
    EXPECT_EQ(CharsetList({}).GetCharsetName("utf-8").Caption, "");
}

TEST(CharsetListTest, RadioMarkGoesToTheLastItemOfTheCaption) {
    EXPECT_EQ(List.RadioPosition("Cyrillic (KOI8-R)"), 2);
    // Both entries 1 and 3 carry this caption; the mark goes to 3, the later one.
    EXPECT_EQ(List.RadioPosition("Western European (ISO)"), 3);
    EXPECT_EQ(List.RadioPosition(""), -1);
    EXPECT_EQ(List.RadioPosition("Nothing"), -1);
}

TEST(CharsetListTest, PlatformListOffersUtf8) {
    const CharsetList platform = CharsetList::FromPlatform();
    EXPECT_EQ(platform.GetCharsetName("utf-8").Caption, "Unicode (UTF-8)");
    // Platform names starting with '_' must be filtered out just as in the parsed list.
    for (const CharsetList::Entry& entry : platform.Entries())
        EXPECT_FALSE(entry.Name.startsWith(u'_')) << qPrintable(entry.Name);
}

} // namespace
