#include "mailcore/sending/SendLog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using Mailcore::SendLog;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(SendLog, MonthFileAndStamps) {
    EXPECT_EQ(SendLog::PathFor(QStringLiteral("/d/logs"), QDate(2010, 3, 7)),
              QStringLiteral("/d/logs/201003.log"));
    EXPECT_EQ(SendLog::PathFor(QStringLiteral("/d/logs"), QDate(2026, 12, 31)),
              QStringLiteral("/d/logs/202612.log"));
    EXPECT_EQ(SendLog::Stamp(QDateTime(QDate(2010, 3, 7), QTime(14, 3, 9))),
              QStringLiteral("Mar 07 2010 14:03:09"));
    // English whatever the locale (a run pins de_DE, where the month would read "Dez.")
    EXPECT_EQ(SendLog::Stamp(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7))),
              QStringLiteral("Dec 14 2026 09:05:07"));
    EXPECT_EQ(SendLog::Separator(), QString(75, u'-'));
}

TEST(SendLog, EntryShowsNameOnlyWhenGiven) {
    EXPECT_EQ(SendLog::Entry({}, QStringLiteral("a@x.org")), QStringLiteral("a@x.org"));
    EXPECT_EQ(SendLog::Entry(QStringLiteral("Ann B"), QStringLiteral("a@x.org")),
              QStringLiteral("Ann B <a@x.org>"));
}

TEST(SendLog, OneByOneSummaryForms) {
    const SendLog::SummaryTexts tips{QStringLiteral("Sent"), QStringLiteral("mails"),
                                     QStringLiteral("mails, none went out."),
                                     QStringLiteral("Failed")};
    const QStringList two{QStringLiteral("a@x.org"), QStringLiteral("B <b@x.org>")};
    const QStringList three{QStringLiteral("c@x.org"), QStringLiteral("d@x.org"),
                            QStringLiteral("e@x.org")};
    struct Case {
        int sent, total;
        QStringList sentList, failedList;
        QString expected;
    } cases[] = {
        {0, 3, {}, three, "Sent 3 mails, none went out.\r\nc@x.org, d@x.org, e@x.org"},
        {2, 5, two, three,
         "Sent 2 mails:\r\na@x.org, B <b@x.org>\r\nFailed\r\nc@x.org, d@x.org, e@x.org"},
        {2, 2, two, {}, "Sent 2 mails:\r\na@x.org, B <b@x.org>"},
        // A run with no recipient at all: the count line and an empty line.
        {0, 0, {}, {}, "Sent 0 mails, none went out.\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendLog::Summary(tips, c.sent, c.total, c.sentList, c.failedList), c.expected)
            << c.sent << "/" << c.total;
}

TEST(SendLog, AppendsLinesWithCrLf) {
    QTemporaryDir dir;
    const SendLog log(dir.filePath(QStringLiteral("201003.log")));
    log.Append(SendLog::Separator());
    log.Append(QStringLiteral("Content: "));
    log.Append(QStringLiteral("line one\r\nline two"));
    log.Append(QStringLiteral("Subject: "), QStringLiteral("Grüße"));
    EXPECT_EQ(ReadAll(log.Path()), QString(75, u'-').toUtf8() +
                                       "\r\nContent: \r\nline one\r\nline two\r\n"
                                       "Subject: Gr\xc3\xbc\xc3\x9f"
                                       "e\r\n");
}

TEST(SendLog, LostLineIsNoFailure) {
    QTemporaryDir dir;
    const SendLog missingFolder(dir.filePath(QStringLiteral("gone/201003.log")));
    missingFolder.Append(QStringLiteral("x"));
    EXPECT_FALSE(QFile::exists(missingFolder.Path()));
    SendLog().Append(QStringLiteral("x"));
}
