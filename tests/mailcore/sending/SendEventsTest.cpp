#include "mailcore/sending/SendEvents.h"
#include "mailcore/sending/SendLog.h"
#include "tests/mailcore/sending/RecordingHost.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using Mailcore::SendEvents;
using Mailcore::SendLog;
using MailcoreTest::RecordingHost;

namespace {

QByteArray MonthLog(const QString& logs) {
    QFile file(SendLog::PathFor(logs, QDate::currentDate()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(SendEvents, ErrorGoesToMonthLogAndCriticalBoxInManualMode) {
    QTemporaryDir logs;
    RecordingHost host;
    SendEvents events(host, logs.path());
    events.psmt_Error(QStringLiteral("   "));
    EXPECT_TRUE(MonthLog(logs.path()).isEmpty());
    EXPECT_TRUE(host.boxes.isEmpty());

    events.psmt_Error(QStringLiteral(" Connection refused. "));
    EXPECT_EQ(MonthLog(logs.path()), QByteArray("Error:  Connection refused. \r\n"));
    EXPECT_EQ(host.boxes, QStringList{u"2: Connection refused. "_qs});

    host.mode = QStringLiteral("A");
    events.psmt_Error(QStringLiteral("Time-out."));
    EXPECT_TRUE(MonthLog(logs.path()).endsWith("Error: Time-out.\r\n"));
    EXPECT_EQ(host.boxes.size(), 1);
}

TEST(SendEvents, ProgressShowsHiddenWindowExceptInAutomaticMode) {
    QTemporaryDir logs;
    RecordingHost host;
    SendEvents events(host, logs.path());
    events.psmt_Progress(QStringLiteral("Connecting..."));
    EXPECT_TRUE(host.progress.shown);
    EXPECT_EQ(host.progress.step, QStringLiteral("Connecting..."));
    events.psmt_Progress(QStringLiteral("Sending..."));
    EXPECT_EQ(host.progress.events,
              (QStringList{u"show"_qs, u"step:Connecting..."_qs, u"step:Sending..."_qs}));

    RecordingHost automatic;
    automatic.mode = QStringLiteral("A");
    SendEvents(automatic, logs.path()).psmt_Progress(QStringLiteral("Connecting..."));
    EXPECT_TRUE(automatic.progress.events.isEmpty());
}
