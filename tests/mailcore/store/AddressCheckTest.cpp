#include "mailcore/data/AddressCheck.h"

#include <gtest/gtest.h>

using Mailcore::AddressCheck;

namespace {

struct Case {
    QString entry;
    bool accepted;
};

TEST(AddressCheckTest, BareAndNamedForms) {
    const QString far = QString(32770, u'x') + QStringLiteral(" <a@b.cc>");
    const Case cases[] = {
        {"a@b.cc", true},
        {"Ann Lee <ann@example.org>", true},
        {"Ann Lee<ann@example.org>", false},            // no space before "<"
        {"Ann  <ann@example.org>", true},               // the name may end in a space
        {"   <ann@example.org>", true},                 // a name of spaces only
        {"\"Lee, Ann\" @x <ann@example.org>", true},    // the name is not inspected
        {"\"Smith <Sales>\" <anna@example.org>", true}, // a name in quotes may hold "<"
        {"\"Smith <Sales> <anna@example.org>", false},  // not when its quote never closes
        {"<ann@example.org>", false},                   // "<" at position 1: checked as bare
        {"A<ann@example.org>", false},                  // "<" at position 2: checked as bare
        {"Ann <ann@example.org> ", false},              // something after ">"
        {"Ann <ann@example.org", false},                // no closing ">"
        {"Ann <>", false},                              // empty address
        {"Ann <a@b.cc> <c@d.ee>", false},               // the second "<" lands in the address
        {"", false},
        {far, false}, // "<" beyond what can be held: the whole text is checked as bare
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddressCheck::CheckAddr(c.entry), c.accepted) << c.entry.left(60).toStdString();
}

// A control character would reach a header or an SMTP command raw.
TEST(AddressCheckTest, ControlCharactersAreRefusedInNameAndAddress) {
    const char16_t controls[] = {u'\0', u'\t', u'\n', u'\r', u'\x1f', u'\x7f'};
    for (const char16_t c : controls) {
        const QString ch(QChar{c});
        SCOPED_TRACE(int(c));
        EXPECT_FALSE(AddressCheck::CheckAddr(QStringLiteral("a") + ch + QStringLiteral("@b.cc")));
        EXPECT_FALSE(AddressCheck::CheckAddr(QStringLiteral("Ann") + ch +
                                             QStringLiteral(" <ann@example.org>")));
        EXPECT_FALSE(AddressCheck::CheckAddr(QStringLiteral("Ann <ann@example.org>") + ch));
    }
    EXPECT_TRUE(AddressCheck::CheckAddr(QStringLiteral("Ann\u00a0Lee <ann@example.org>")));
}

} // namespace
