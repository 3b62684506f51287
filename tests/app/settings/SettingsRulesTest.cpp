/*
 * Table tests for the settings rules, each a pure function of its inputs: the numeric limits on
 * the preferences page, port text, the name and address filled in from a user name, the first free
 * signature name, and the key table of the options tabs. Each case names its inputs and the
 * expected result, and the traces say which row failed.
 */
#include "app/settings/AccountAutoFill.h"
#include "app/settings/OptionsKeys.h"
#include "app/settings/PortRule.h"
#include "app/settings/PreferenceLimits.h"
#include "app/settings/SignatureNames.h"

#include <gtest/gtest.h>

using namespace Tavrel;

TEST(PreferenceLimits, RangesReadAsSixteenBitNumbers) {
    struct Case {
        const char* interval;
        const char* times;
        const char* obo;
        bool intervalOk;
        bool timesOk;
        bool oboOk;
    };
    // Each row gives three texts and the verdicts of three separate checks. TimesOk also gets the
    // interval text, so the same count can pass against one interval and fail against another, as
    // the rows with interval 6 and 5 show.
    const Case cases[] = {
        {"6", "239", "300", true, true, true},   // 239 x 6 = 1434 <= 1434
        {"6", "240", "301", true, false, false}, // 1440 > 1434
        {"5", "240", "300", false, true, true},  // the count is read against the box's 5
        {"26", "52", "0", true, true, true},     // 1352 <= 1414
        {"26", "55", "", true, false, false},    // 1430 > 1414; an empty pause breaks too
        {"", "1", "0", false, false, true},      // an empty interval breaks both
        {"26", "0", "32767", true, false, false},
        {"32768", "1", "-1", false, false, true}, // past the 16-bit range; -1 reads
        {"6000", "6", "abc", true, false, false}, // 36000 overflows the product
        {"0026", "001", " 7 ", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.interval) + " " + c.times + " " + c.obo);
        EXPECT_EQ(PreferenceLimits::IntervalOk(QString::fromLatin1(c.interval)), c.intervalOk);
        EXPECT_EQ(PreferenceLimits::TimesOk(QString::fromLatin1(c.times),
                                            QString::fromLatin1(c.interval)),
                  c.timesOk);
        EXPECT_EQ(PreferenceLimits::OboOk(QString::fromLatin1(c.obo)), c.oboOk);
    }
}

TEST(PortRule, EmptyWaitsOtherwiseWholeNumbersFromOneTo65535) {
    // An empty box is accepted so typing can begin. Surrounding spaces are tolerated ("␠587␠"),
    // but signs, decimals, exponents, fullwidth digits, a lone space and 0 or 65536 are not.
    // "0025" passes while "000001" fails, so leading zeros are limited.
    const std::pair<const char*, bool> cases[] = {
        {"", true},      {"1", true},    {"65535", true},   {"0", false},    {"65536", false},
        {"x", false},    {"25a", false}, {"25.0", false},   {"0.6", false},  {"65535.4", false},
        {"-1", false},   {"+25", false}, {"1e3", false},    {"inf", false},  {"nan", false},
        {" 587 ", true}, {"0025", true}, {"000001", false}, {"２５", false}, {" ", false},
    };
    for (const auto& [text, ok] : cases)
        EXPECT_EQ(PortRule::Accepts(QString::fromLatin1(text)), ok) << text;
}

TEST(AccountAutoFill, UserGivesNameAndAddress) {
    struct Case {
        const char* user;
        const char* server;
        const char* name;
        const char* address;
    };
    // Without '@' the name is the user and the address is the user, '@' and the server minus its
    // first label: smtp.mail.example gives mail.example, and localhost has no dot and stays whole.
    // With '@' the name is the text before the first '@' and the address is the user unchanged.
    // Spaces are kept as typed.
    const Case cases[] = {
        {"jane", "smtp.mail.example", "jane", "jane@mail.example"},
        {"jane", "localhost", "jane", "jane@localhost"},
        {"jane", "", "jane", "jane@"},
        {"", "smtp.mail.example", "", "@mail.example"},
        {"jane@home.example", "smtp.mail.example", "jane", "jane@home.example"},
        {" jane ", "smtp.x.", " jane ", " jane @x."},
        {"a@b@c", "s", "a", "a@b@c"},
    };
    for (const Case& c : cases) {
        const auto filled =
            AccountAutoFill::FromUser(QString::fromLatin1(c.user), QString::fromLatin1(c.server));
        EXPECT_EQ(filled.DispName, QString::fromLatin1(c.name)) << c.user;
        EXPECT_EQ(filled.EmailAddr, QString::fromLatin1(c.address)) << c.user;
    }
}

TEST(SignatureNames, SmallestFreeNumberIgnoringCase) {
    // The smallest number from 0 that no name uses, compared without case: with #0, #2 and #3
    // taken the result is #1. A gap below the used numbers counts too, so #5 alone gives #0.
    EXPECT_EQ(SignatureNames::FreeName({}), QStringLiteral("Signature #0"));
    EXPECT_EQ(
        SignatureNames::FreeName({QStringLiteral("Signature #0"), QStringLiteral("SIGNATURE #2"),
                                  QStringLiteral("Signature #3")}),
        QStringLiteral("Signature #1"));
    EXPECT_EQ(SignatureNames::FreeName({QStringLiteral("Signature #5")}),
              QStringLiteral("Signature #0"));
    // With every number from 0 to 1000 taken, the result is an empty name.
    QStringList all;
    for (int n = 0; n <= 1000; ++n)
        all << QStringLiteral("signature #") + QString::number(n);
    EXPECT_TRUE(SignatureNames::FreeName(all).isEmpty());
}

TEST(OptionsKeys, KeyTableByTabAndModifiers) {
    using G = OptionsKeys::Group;
    const auto alt = Qt::AltModifier;
    const auto none = Qt::NoModifier;
    struct Case {
        int tab;
        int key;
        Qt::KeyboardModifiers modifiers;
        OptionsKeys::Target target;
    };
    // The lookup maps a tab, a key and its modifiers to a group and an index, and an empty target
    // means no action. F1 reaches the shared entry on tabs 0 and 4 whatever the modifiers. Delete
    // needs Shift on tab 0, needs no modifier on tabs 1 and 2, and does nothing on tab 3. Alt
    // letters depend on the tab, and Alt with Shift matches nothing.
    const Case cases[] = {
        {0, Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier, {G::Shared, 3}},
        {4, Qt::Key_F1, none, {G::Shared, 3}},
        {0, Qt::Key_A, alt, {G::Proxy, 0}},
        {0, Qt::Key_C, alt, {G::Proxy, 5}},
        {0, Qt::Key_D, alt, {G::Proxy, 4}},
        {0, Qt::Key_Delete, Qt::ShiftModifier, {G::Proxy, 2}},
        {1, Qt::Key_A, alt, {G::SMTP, 0}},
        {1, Qt::Key_C, alt, {G::SMTP, 2}},
        {1, Qt::Key_L, alt, {G::SMTP, 4}},
        {1, Qt::Key_Delete, none, {G::SMTP, 3}},
        {2, Qt::Key_E, alt, {G::Sender, 1}},
        {2, Qt::Key_D, alt, {G::Sender, 5}},
        {2, Qt::Key_Delete, none, {G::Sender, 3}},
        {3, Qt::Key_D, alt, {G::Sign, 0}},
        {3, Qt::Key_E, alt, {G::Sign, 2}},
        {3, Qt::Key_R, alt, {G::Sign, 1}},
        {3, Qt::Key_U, alt, {G::Sign, 4}},
        {3, Qt::Key_M, alt, {G::Sign, 7}},
        {3, Qt::Key_A, Qt::ControlModifier, {G::SelectSignText, 0}},
        {3, Qt::Key_Delete, none, {}},
        {3, Qt::Key_A, alt, {}},
        {1, Qt::Key_A, Qt::ControlModifier, {}},
        {1, Qt::Key_A, alt | Qt::ShiftModifier, {}},
        {0, Qt::Key_A, none, {}},
        {4, Qt::Key_A, alt, {}},
        {4, Qt::Key_Delete, none, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OptionsKeys::Lookup(c.tab, c.key, c.modifiers), c.target)
            << "tab " << c.tab << " key " << c.key;
}
