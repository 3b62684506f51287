#include "smtp/Message.h"

#include <gtest/gtest.h>

using namespace Qpx;

TEST(CheckMailAddr, AcceptsAndRefusesByItsRules) {
    struct Case {
        const char* address;
        bool valid;
    };
    const Case cases[] = {
        {"a@b.c", true},
        {".lead@example.org", true},
        {"x@mail.example.co.uk", true},
        {"x@a.b.", true},
        {"ünï@例え.jp", true},
        {"", false},
        {"plain.example.org", false},
        {"@example.org", false},
        {"x@localhost", false},
        {"x@.org", false},
        {"x@example.", false},
        {"x..y@example.org", false},
        {"x@example..org", false},
        {"x@y@example.org", false},
        {"x y@example.org", false},
        {"x,y@example.org", false},
        {"x;y@example.org", false},
        {"\"x\"@example.org", false},
        {"x<y>@example.org", false},
        {"x@example.org\r\nRCPT TO:<z@evil.org>", false},
        {"x\t@example.org", false},
        {"x\x7f@example.org", false},
        // A domain outside ASCII that has no ASCII form could not go on the wire.
        {"x@a\u2028b.org", false},
        {"x@a\u200Db.org", false},
        {"x@\u0915\u094D\u200D\u0937.example", true},
    };
    const Message msg;
    for (const Case& c : cases)
        EXPECT_EQ(msg.CheckMailAddr(QString::fromUtf8(c.address)), c.valid) << c.address;
    const QString label(60, u'ä');
    EXPECT_FALSE(msg.CheckMailAddr(u"x@" + label + u".de"));
    EXPECT_TRUE(msg.CheckMailAddr(u"x@" + label.left(20) + u".de"));
}

TEST(MessageDefaults, CharSetAndPriorityFallBackWhileBlank) {
    Message msg;
    EXPECT_EQ(msg.CharSet(), "UTF-8");
    EXPECT_EQ(msg.Priority(), "3");
    for (const QString& blank : {QString(), QStringLiteral("   ")}) {
        msg.CharSet(blank);
        msg.Priority(blank);
        EXPECT_EQ(msg.CharSet(), "UTF-8");
        EXPECT_EQ(msg.Priority(), "3");
    }
    msg.CharSet(" iso-8859-1 ");
    msg.Priority(" 2");
    EXPECT_EQ(msg.CharSet(), " iso-8859-1 ");
    EXPECT_EQ(msg.Priority(), " 2");
    EXPECT_EQ(msg.MsgType(), 0);
    EXPECT_FALSE(msg.Receipt());
}

TEST(MessageDefaults, ObjectPropertiesAreMadeOnceAndShared) {
    Message msg;
    const auto receivers = msg.Receivers();
    ASSERT_NE(receivers, nullptr);
    EXPECT_EQ(receivers->Count(), 0);
    EXPECT_EQ(msg.Receivers(), receivers);

    auto mine = std::make_shared<Contacts>();
    msg.CC(mine);
    mine->Add();
    EXPECT_EQ(msg.CC()->Count(), 1); // the caller's object itself, not a copy
}

TEST(Collection, AddItemRemoveClear) {
    Contacts list;
    list.Add();
    EXPECT_EQ(list.Count(), 1);
    const auto first = list.Item(1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->EmailAddr().isEmpty());
    EXPECT_EQ(list.Item(1), first);
    EXPECT_EQ(list.Item(0), nullptr);
    EXPECT_EQ(list.Item(-1), nullptr);
    EXPECT_EQ(list.Item(2), nullptr);

    auto named = [](const char* address) {
        auto contact = std::make_shared<Contact>();
        contact->EmailAddr(address);
        return contact;
    };
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    for (const char* address : {"1@x.y", "2@x.y", "3@x.y"})
        list.Add(named(address));
    list.Remove(4);
    EXPECT_EQ(list.Count(), 3);
    list.Remove(2);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(1)->EmailAddr(), "1@x.y");
    EXPECT_EQ(list.Item(2)->EmailAddr(), "3@x.y");
    list.Remove(0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item(1)->EmailAddr(), "3@x.y");
}

TEST(Collection, HoldsEveryItemPastTheOld16BitLimit) {
    Contacts list;
    for (int i = 1; i <= 100000; ++i) {
        list.Add();
        if (i == 32767 || i == 32768 || i == 100000)
            list.Item(i)->EmailAddr(QString::number(i));
    }
    ASSERT_EQ(list.Count(), 100000);
    EXPECT_EQ(list.Item(32767)->EmailAddr(), "32767");
    EXPECT_EQ(list.Item(32768)->EmailAddr(), "32768");
    EXPECT_EQ(list.Item(100000)->EmailAddr(), "100000");
    EXPECT_EQ(list.Item(100001), nullptr);
    list.Remove(40000);
    EXPECT_EQ(list.Item(99999)->EmailAddr(), "100000");
}

TEST(Collection, RecipientsAddedAsTextReadBackAndBecomeTheirOwnObjects) {
    Contacts list;
    const QString lone = QString(QChar(0xD800)) + u"x@y.z";
    list.Add(u"Anna Müller 😀", u"anna@example.org");
    list.Add({}, lone); // no UTF-8 form: kept exactly
    list.Add(u"", u"");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.DispName(1), QStringLiteral("Anna Müller 😀"));
    EXPECT_EQ(list.EmailAddr(1), "anna@example.org");
    EXPECT_EQ(list.EmailAddr(2), lone);
    EXPECT_TRUE(list.EmailAddr(3).isEmpty());
    EXPECT_TRUE(list.EmailAddr(4).isEmpty());

    const auto first = list.Item(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->DispName(), QStringLiteral("Anna Müller 😀"));
    first->EmailAddr(QStringLiteral("new@example.org"));
    EXPECT_EQ(list.Item(1), first);
    EXPECT_EQ(list.EmailAddr(1), "new@example.org");
    list.Remove(1);
    EXPECT_EQ(list.EmailAddr(1), lone);
    EXPECT_EQ(list.Item(1)->EmailAddr(), lone);
}
