#include "mailcore/sending/MessageAssembly.h"
#include "mailcore/services/TemplateData.h"
#include "smtp/Message.h"

#include <gtest/gtest.h>

#include <ctime>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using Mailcore::MessageAssembly;
using Mailcore::MessageFields;
using Mailcore::SendLog;

namespace {

QStringList LogLines(const SendLog& log) {
    QFile file(log.Path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

QStringList Entries(Qpx::Contacts& list) {
    QStringList out;
    for (qint16 i = 1; i <= list.Count(); ++i)
        out << list.Item(i)->DispName() + u'|' + list.Item(i)->EmailAddr();
    return out;
}

} // namespace

TEST(MessageAssembly, ContactRule) {
    struct Case {
        QString text, name, addr;
    } cases[] = {
        {"a@x.org", "", "a@x.org"},
        {"Ann B <a@x.org>", "Ann B", "a@x.org"},
        {"Ann  <a@x.org>", "Ann ", "a@x.org"},
        {"<a@x.org>", "", "<a@x.org>"},
        {"A <", "A", ""},
    };
    for (const Case& c : cases) {
        Qpx::Contact contact;
        MessageAssembly::FillContact(contact, c.text);
        EXPECT_EQ(contact.DispName(), c.name) << c.text.toStdString();
        EXPECT_EQ(contact.EmailAddr(), c.addr) << c.text.toStdString();
    }
}

TEST(MessageAssembly, DateTextHasEnglishNamesAndNoZone) {
    EXPECT_EQ(MessageAssembly::DateText(QDateTime(QDate(2010, 3, 7), QTime(14, 3, 9))),
              QStringLiteral("Sun, 7 Mar 2010 14:03:09"));
    EXPECT_EQ(MessageAssembly::DateText(QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0))),
              QStringLiteral("Mon, 14 Dec 2026 09:00:00"));
}

TEST(MessageAssembly, FillsMessageAndLogsEachPart) {
    QTemporaryDir dir;
    const SendLog log(dir.filePath(QStringLiteral("201003.log")));
    MessageFields f;
    f.Account = QStringLiteral(" me@example.org ");
    f.Sender = QStringLiteral(" Me Myself <Me@Example.org> ");
    f.ReplyTo = QStringLiteral("reply@example.org");
    f.To = QStringLiteral(" a@example.org, Bee <b@example.org>, ");
    f.CC =
        QStringLiteral("\"Smith, John\" <john@example.org>, \"Cy \\\"C\\\" Day\" <cy@example.org>");
    f.BCC = QStringLiteral("a@example.org");
    f.ActualDate = false;
    f.DateValue = QDate(2010, 3, 7);
    f.TimeValue = QTime(14, 3, 9);
    f.PlainText = true;
    f.CharSet = QStringLiteral("iso-8859-1");
    f.MsgPriority = MessageFields::Priority::High;
    f.Receipt = true;
    f.OneByOne = true;
    const QString account = QStringLiteral(
        "smtp.example.org\t25\tN\tN\t\t\tMe\tme@example.org\t\treceipts@example.org\t/SAEND");

    Qpx::Message msg;
    MessageAssembly::Assemble(msg, f, account, QStringLiteral("M"), log);
    EXPECT_EQ(msg.SenderAddress(), QStringLiteral("me@example.org"));
    EXPECT_EQ(msg.CustomSender()->DispName(), QStringLiteral("Me Myself"));
    EXPECT_EQ(msg.CustomSender()->EmailAddr(), QStringLiteral("Me@Example.org"));
    EXPECT_EQ(msg.ReplyTo()->EmailAddr(), QStringLiteral("reply@example.org"));
    EXPECT_EQ(Entries(*msg.Receivers()),
              (QStringList{u"|a@example.org"_qs, u"Bee|b@example.org"_qs}));
    // A name in quotes keeps its comma and loses its quotes, which the header writes anew.
    EXPECT_EQ(Entries(*msg.CC()),
              (QStringList{u"Smith, John|john@example.org"_qs, u"Cy \"C\" Day|cy@example.org"_qs}));
    EXPECT_EQ(Entries(*msg.BCC()), QStringList{u"|a@example.org"_qs});
    EXPECT_EQ(msg.DateTime(),
              u"Sun, 7 Mar 2010 14:03:09 "_qs +
                  MessageAssembly::ZoneText(QDateTime(QDate(2010, 3, 7), QTime(14, 3, 9))));
    EXPECT_EQ(msg.MsgType(), Qpx::qpxText);
    EXPECT_EQ(msg.CharSet(), QStringLiteral("iso-8859-1"));
    EXPECT_EQ(msg.Priority(), QStringLiteral("2"));
    EXPECT_TRUE(msg.Receipt());
    EXPECT_EQ(msg.ReceiptReceiver()->EmailAddr(), QStringLiteral("receipts@example.org"));
    EXPECT_EQ(LogLines(log), (QStringList{
                                 u"Account: me@example.org"_qs,
                                 u"Sender: Me Myself <Me@Example.org>"_qs,
                                 u"ReplyTo: reply@example.org"_qs,
                                 u"To: a@example.org, Bee <b@example.org>,"_qs,
                                 u"CC: \"Smith, John\" <john@example.org>, \"Cy \\\"C\\\" Day\" "
                                 u"<cy@example.org>"_qs,
                                 u"BCC: a@example.org"_qs,
                                 u"Date & Time: Sun, 7 Mar 2010 14:03:09"_qs,
                                 u"Message Type: Plain Text"_qs,
                                 u"Encoding: iso-8859-1"_qs,
                                 u"Priority: High"_qs,
                                 u"Request Read Receipt: Yes"_qs,
                                 u"Receipt Receiver: receipts@example.org"_qs,
                                 u"One By One: Yes"_qs,
                                 u"Sending Method: Manual"_qs,
                             }));
}

TEST(MessageAssembly, DefaultsLeaveOptionalLinesOut) {
    QTemporaryDir dir;
    const SendLog log(dir.filePath(QStringLiteral("x.log")));
    MessageFields f;
    f.Account = QStringLiteral("me@example.org");
    f.Sender = f.ReplyTo = f.To = QStringLiteral("me@example.org");
    f.MsgPriority = MessageFields::Priority::Low;
    Qpx::Message msg;
    MessageAssembly::Assemble(msg, f, QString(), QStringLiteral("A"), log);
    EXPECT_TRUE(msg.DateTime().isEmpty());
    EXPECT_EQ(msg.MsgType(), Qpx::qpxHTML);
    EXPECT_EQ(msg.Priority(), QStringLiteral("4"));
    const QStringList lines = LogLines(log);
    ASSERT_EQ(lines.size(), 10);
    EXPECT_TRUE(lines[4].startsWith(u"Date & Time: "_qs));
    EXPECT_EQ(lines.mid(5), (QStringList{u"Message Type: Rich Text (HTML)"_qs, u"Priority: Low"_qs,
                                         u"Request Read Receipt: No"_qs, u"One By One: No"_qs,
                                         u"Sending Method: Automatic"_qs}));
}

TEST(MessageAssembly, CharsetFromShownCaption) {
    const QStringList entries{u"utf-8 | Unicode (UTF-8)"_qs, u"iso-8859-1 | Western European"_qs};
    EXPECT_EQ(MessageFields::CharSetFor(u"Western European"_qs, entries), u"iso-8859-1"_qs);
    EXPECT_TRUE(MessageFields::CharSetFor(u"western european"_qs, entries).isEmpty());
    EXPECT_TRUE(MessageFields::CharSetFor(u"Cyrillic"_qs, entries).isEmpty());
}

// A template's custom date or time that cannot be read leaves the current one, never a
// broken Date header.
TEST(MessageAssembly, TemplateDateThatCannotBeReadIsTheCurrentOne) {
    struct Case {
        QDate date;
        QTime time;
    } cases[] = {
        {QDate(2010, 3, 7), QTime(14, 3, 9)},
        {QDate(), QTime(14, 3, 9)},
        {QDate(2010, 3, 7), QTime()},
        {QDate(), QTime()},
    };
    const QRegularExpression form(
        QStringLiteral("^\\w{3}, \\d{1,2} \\w{3} \\d{4} \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}$"));
    for (const Case& c : cases) {
        Mailcore::TemplateData data;
        data.ActualDate = false;
        data.DateValue = c.date;
        data.TimeValue = c.time;
        const MessageFields f = MessageFields::FromTemplate(data);
        EXPECT_EQ(f.DateValue, c.date.isValid() ? c.date : QDate::currentDate());
        EXPECT_TRUE(f.TimeValue.isValid());
        Qpx::Message msg;
        MessageAssembly::Assemble(msg, f, QString(), QStringLiteral("M"), SendLog());
        EXPECT_TRUE(form.match(msg.DateTime()).hasMatch()) << msg.DateTime().toStdString();
    }
}

TEST(MessageAssembly, ZoneIsTheOffsetAtThatMoment) {
    const struct {
        int seconds;
        const char* zone;
    } cases[] = {{0, "+0000"}, {3600, "+0100"}, {-34200, "-0930"}, {20700, "+0545"}};
    for (const auto& c : cases) {
        const QDateTime when(QDate(2010, 3, 7), QTime(14, 3, 9), Qt::OffsetFromUTC, c.seconds);
        EXPECT_EQ(MessageAssembly::ZoneText(when), QString::fromLatin1(c.zone)) << c.seconds;
    }
}

// A custom time inside the hour the clocks skip in spring keeps its reading and takes the zone
// in effect as the clocks reach it; the hour after the jump keeps its own.
TEST(MessageAssembly, ATimeTheClocksSkipTakesTheZoneBeforeTheJump) {
    const QByteArray before = qgetenv("TZ");
    const struct {
        const char* zone;
        QDate date;
        QTime time;
        const char* text;
    } cases[] = {
        {"Europe/Berlin", {2024, 3, 31}, {2, 30}, "Sun, 31 Mar 2024 02:30:00 +0100"},
        {"America/New_York", {2024, 3, 10}, {2, 15}, "Sun, 10 Mar 2024 02:15:00 -0500"},
        {"Europe/Berlin", {2024, 3, 31}, {3, 30}, "Sun, 31 Mar 2024 03:30:00 +0200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        qputenv("TZ", c.zone);
        tzset();
        const QDateTime when(c.date, c.time);
        const QString text =
            MessageAssembly::DateText(when) + u' ' + MessageAssembly::ZoneText(when);
        EXPECT_EQ(text.toStdString(), c.text);
    }
    if (before.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", before);
    tzset();
}
