// Domain names to their ASCII form the way current mail systems and browsers take them.
#include "platform/text/DomainName.h"

#include <gtest/gtest.h>

using Platform::DomainName;

TEST(DomainNameTest, NonTransitionalFormsAndNamesWithoutOne) {
    const struct {
        const char* name;
        const char* ascii; // empty: no ASCII form
    } cases[] = {
        {"straße.de", "xn--strae-oqa.de"},
        {"Straße.DE", "xn--strae-oqa.de"},
        {"ςόλος.gr", "xn--wxaihc1c.gr"},
        {"пример.рф", "xn--e1afmkfd.xn--p1ai"},
        {"bücher.example.", "xn--bcher-kva.example."},
        {"نامه\u200Cای.com", "xn--mgba3gch31f060k.com"}, // a joiner where the script needs it
        {"a\u200Db.de", ""},                             // and one that only hides a character
        {"a\u05D0.de", ""},                              // Latin and Hebrew in one label
        {"exa mple.de", ""},
        {"bad_näme.de", ""},
        {"a..de", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DomainName::ToAscii(QString::fromUtf8(c.name)), QByteArray(c.ascii)) << c.name;
}
