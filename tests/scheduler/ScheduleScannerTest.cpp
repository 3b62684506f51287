#include "scheduler/ScheduleScanner.h"
#include "mailcore/schedule/ScheduleEntry.h"
#include "mailcore/schedule/SendQueue.h"
#include "mailcore/sending/SendLog.h"

#include "SchedulerFixture.h"

#include "mailcore/ErrorPolicy.h"
#include "platform/files/WriteFaults.h"
#include "tests/support/PollWait.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Mailcore::ScheduleEntry;
using SchedulerTest::FixedClock;

namespace {

class ScheduleScannerTest : public SchedulerTest::DataFolderTest {
protected:
    void Schedule(const QString& name, const QStringList& lines) {
        WriteLines(paths.psTemplatesPath + "/sche_" + name + ".dll", lines);
    }
    QStringList Queue() const {
        return Mailcore::SendQueue(paths.QueuesFile).Names().value_or(QStringList());
    }

    // Waits until every schedule file (a link's target included) was last changed long enough
    // ago, by the wall clock, for the scan to trust its times and keep what it read.
    static bool Settled(const QString& folder) {
        const QDir dir(folder);
        return Testing::PollUntil(
            [&] {
                const time_t now = ::time(nullptr);
                for (const QString& name : dir.entryList({"sche_*.dll"}, QDir::Files)) {
                    struct stat status {};
                    if (::stat(QFile::encodeName(dir.filePath(name)).constData(), &status) != 0 ||
                        now - std::max(status.st_mtim.tv_sec, status.st_ctim.tv_sec) < 2)
                        return false;
                }
                return true;
            },
            Testing::BusyMachineMs, 50);
    }

    // Scans once a minute from the clock's time on, for the given number of minutes.
    void ScanEveryMinute(Tavrels::ScheduleScanner& scanner, int minutes) {
        for (int i = 0; i < minutes; ++i) {
            scanner.SearchSchedules();
            clock.Advance(60);
        }
    }

    FixedClock clock;
};

TEST_F(ScheduleScannerTest, RepeatedAutumnHourQueuesOnceAndSkippedSpringHourAtItsEnd) {
    Schedule("Autumn", {ScheduleEntry::Daily({2, 30})});
    Tavrels::ScheduleScanner scanner(paths.psTemplatesPath, paths.QueuesFile, clock);

    // 27 October 2024: 02:00 to 02:59 comes twice in Berlin.
    clock.SetUtc({{2024, 10, 27}, {0, 0}, Qt::UTC});
    ScanEveryMinute(scanner, 31);
    EXPECT_EQ(Queue(), QStringList{"Autumn"});
    Mailcore::SendQueue(paths.QueuesFile).Remove("Autumn");
    ScanEveryMinute(scanner, 90); // through the second 02:30 at 01:30 UTC
    EXPECT_TRUE(Queue().isEmpty());

    // 31 March 2024: Berlin's clocks jump from 02:00 to 03:00; 02:30 is due at 03:00, once.
    Tavrels::ScheduleScanner spring(paths.psTemplatesPath, paths.QueuesFile, clock);
    clock.SetUtc({{2024, 3, 31}, {0, 0}, Qt::UTC});
    ScanEveryMinute(spring, 60); // 01:00 to 01:59
    EXPECT_TRUE(Queue().isEmpty());
    ScanEveryMinute(spring, 1); // 03:00
    EXPECT_EQ(Queue(), QStringList{"Autumn"});
    Mailcore::SendQueue(paths.QueuesFile).Remove("Autumn");
    ScanEveryMinute(spring, 60);
    EXPECT_TRUE(Queue().isEmpty());
}

TEST_F(ScheduleScannerTest, MinutesOfABusyGapAreJudgedOnceTheScanComes) {
    Schedule("Gap", {ScheduleEntry::Daily({10, 3})});
    Schedule("Late", {ScheduleEntry::Daily({9, 0})});
    Tavrels::ScheduleScanner scanner(paths.psTemplatesPath, paths.QueuesFile, clock);

    // The first scan judges only its own minute: 10:00, not the 09:00 of an hour ago.
    clock.SetLocal({2024, 6, 3}, {10, 0, 30});
    scanner.SearchSchedules();
    EXPECT_TRUE(Queue().isEmpty());
    // A send run held the thread for five minutes.
    clock.Advance(5 * 60 + 10);
    scanner.SearchSchedules();
    EXPECT_EQ(Queue(), QStringList{"Gap"});
    // The same minutes are not judged again, even when the clock goes back.
    Mailcore::SendQueue(paths.QueuesFile).Remove("Gap");
    clock.Advance(-4 * 60);
    scanner.SearchSchedules();
    EXPECT_TRUE(Queue().isEmpty());
}

// The minutes before are not sent, and one log line names their due times.
TEST_F(ScheduleScannerTest, GapLongerThanAnHourJudgesTheLastSixtyMinutes) {
    Schedule("Early", {ScheduleEntry::Daily({10, 30})});
    Schedule("Inside", {ScheduleEntry::Daily({11, 40})});
    Tavrels::ScheduleScanner scanner(paths.psTemplatesPath, paths.QueuesFile, clock, {},
                                     paths.psLogsPath);
    const QString log = Mailcore::SendLog::PathFor(paths.psLogsPath, {2024, 6, 3});
    clock.SetLocal({2024, 6, 3}, {10, 0});
    scanner.SearchSchedules();
    clock.SetLocal({2024, 6, 3}, {10, 50}); // a gap within the hour is caught up on
    scanner.SearchSchedules();
    EXPECT_EQ(Queue(), QStringList{"Early"});
    EXPECT_FALSE(QFileInfo::exists(log));
    Mailcore::SendQueue(paths.QueuesFile).Remove("Early");

    clock.SetLocal({2024, 6, 4}, {12, 0});
    scanner.SearchSchedules();
    EXPECT_EQ(Queue(), QStringList{"Inside"});
    EXPECT_EQ(Lines(Mailcore::SendLog::PathFor(paths.psLogsPath, {2024, 6, 4})),
              QStringList{"Skipped: the minutes from Jun 03 2024 10:51 to Jun 04 2024 11:00 were "
                          "not judged (the scheduler was not running, the computer slept or a send "
                          "run took that long); due then and not sent: \"Inside\" at Jun 03 2024 "
                          "11:40, \"Early\" at Jun 04 2024 10:30."});
}

// A gap of days: the line names all of it, the one-off times anywhere in it and the recurring
// ones of its last day.
TEST_F(ScheduleScannerTest, AGapOfDaysNamesItWholeWithEveryOneOffTimeItHeld) {
    Schedule("Once", {ScheduleEntry::Specific({2024, 5, 30}, {9, 0}),
                      ScheduleEntry::Specific({2024, 6, 2}, {9, 15})});
    Schedule("Daily", {ScheduleEntry::Daily({8, 0})});
    Tavrels::ScheduleScanner scanner(paths.psTemplatesPath, paths.QueuesFile, clock, {},
                                     paths.psLogsPath);
    clock.SetLocal({2024, 6, 1}, {10, 0});
    scanner.SearchSchedules();
    clock.SetLocal({2024, 6, 4}, {12, 0});
    scanner.SearchSchedules();
    EXPECT_TRUE(Queue().isEmpty());
    EXPECT_EQ(Lines(Mailcore::SendLog::PathFor(paths.psLogsPath, {2024, 6, 4})),
              QStringList{"Skipped: the minutes from Jun 01 2024 10:01 to Jun 04 2024 11:00 were "
                          "not judged (the scheduler was not running, the computer slept or a send "
                          "run took that long); due then and not sent: \"Once\" at Jun 02 2024 "
                          "09:15, \"Daily\" at Jun 04 2024 08:00."});
}

TEST_F(ScheduleScannerTest, QueuesEachDueTemplateOnceInFileNameOrder) {
    const QString daily = ScheduleEntry::Daily({8, 0});
    Schedule("beta", {ScheduleEntry::Daily({7, 0}), daily, daily});
    Schedule("Alpha", {daily});
    Schedule("Gamma", {ScheduleEntry::Weekly(2, {8, 0})}); // not due on a Monday
    WriteLines(paths.psTemplatesPath + "/sche_Offer.bak", {daily});
    WriteLines(paths.psTemplatesPath + "/sche_a\tb.dll", {daily});
    WriteLines(paths.psTemplatesPath + "/.sche_Hidden.dll.Ab12Cd", {daily});
    WriteLines(paths.psTemplatesPath + "/head_Head.dll", {daily});
    WriteLines(paths.QueuesFile, {"Alpha"});

    clock.SetLocal({2024, 6, 3}, {8, 0, 15});
    Tavrels::ScheduleScanner scanner(paths.psTemplatesPath, paths.QueuesFile, clock);
    scanner.SearchSchedules();
    EXPECT_EQ(Queue(), (QStringList{"Alpha", "beta", "Offer"}));
    EXPECT_EQ(Lines(paths.QueuesFile).size(), 3);
}

TEST_F(ScheduleScannerTest, MissingFolderQueuesNothingAndCreatesNothing) {
    QDir(paths.psTemplatesPath).removeRecursively();
    QFile::remove(paths.QueuesFile);
    Tavrels::ScheduleScanner scanner(paths.psTemplatesPath, paths.QueuesFile, clock);
    scanner.SearchSchedules();
    EXPECT_FALSE(QFileInfo::exists(paths.psTemplatesPath));
    EXPECT_FALSE(QFileInfo::exists(paths.QueuesFile));
}

// A queue that cannot be written is passed over, or ends the program under "/D".
TEST_F(ScheduleScannerTest, UnwritableQueueIsPassedOverOrUnderSlashDEndsTheProgram) {
    Schedule("Due", {ScheduleEntry::Daily({8, 0})});
    QFile::remove(paths.QueuesFile);
    ASSERT_TRUE(QDir().mkpath(paths.QueuesFile + "/in-the-way"));
    clock.SetLocal({2024, 6, 3}, {8, 0, 15});
    Tavrels::ScheduleScanner(paths.psTemplatesPath, paths.QueuesFile, clock).SearchSchedules();
    EXPECT_TRUE(QFileInfo(paths.QueuesFile).isDir());
    EXPECT_EXIT(
        {
            Mailcore::ErrorPolicy::Init({QStringLiteral("/D")});
            Tavrels::ScheduleScanner(paths.psTemplatesPath, paths.QueuesFile, clock)
                .SearchSchedules();
        },
        testing::ExitedWithCode(1), "Failed: add Due to .*/queues\\.dll");
}

// A scheduler started again judges the minutes since the last one its predecessor judged (at
// most the last hour), and none of those twice.
TEST_F(ScheduleScannerTest, ARestartJudgesTheMinutesItMissedAndNoneTwice) {
    Schedule("Due", {ScheduleEntry::Daily({10, 2})});
    Schedule("Old", {ScheduleEntry::Daily({8, 30})});
    const QString state = Tavrels::ScheduleScanner::StateFile(paths);
    clock.SetLocal({2024, 6, 3}, {10, 0, 40});
    Tavrels::ScheduleScanner(paths.psTemplatesPath, paths.QueuesFile, clock, state)
        .SearchSchedules();
    // Killed; started again at 10:03, after the due minute: its first scan catches it up.
    clock.SetLocal({2024, 6, 3}, {10, 3, 5});
    Tavrels::ScheduleScanner(paths.psTemplatesPath, paths.QueuesFile, clock, state)
        .SearchSchedules();
    EXPECT_EQ(Queue(), QStringList{"Due"});
    // Sent and taken off the queue; a restart within the same minute judges nothing again.
    Mailcore::SendQueue(paths.QueuesFile).Remove("Due");
    Tavrels::ScheduleScanner(paths.psTemplatesPath, paths.QueuesFile, clock, state)
        .SearchSchedules();
    EXPECT_TRUE(Queue().isEmpty());
    // Down for two hours: only the last hour is judged, so 08:30 stays missed.
    clock.SetLocal({2024, 6, 3}, {12, 3, 5});
    Tavrels::ScheduleScanner(paths.psTemplatesPath, paths.QueuesFile, clock, state)
        .SearchSchedules();
    EXPECT_TRUE(Queue().isEmpty());
}

// The scan keeps what it read of a file until the file changes, and a change shows even when
// the file keeps its inode, size and modification time.
TEST_F(ScheduleScannerTest, AScheduleEditedInPlaceIsReadAgainAndAnUnchangedOneStillFallsDue) {
    Schedule("Kept", {ScheduleEntry::Daily({8, 2})});
    Schedule("Edited", {ScheduleEntry::Daily({8, 5})});
    const QString edited = paths.psTemplatesPath + "/sche_Edited.dll";
    ASSERT_TRUE(Settled(paths.psTemplatesPath));
    Tavrels::ScheduleScanner scanner(paths.psTemplatesPath, paths.QueuesFile, clock);
    clock.SetLocal({2024, 6, 3}, {8, 0, 15});
    scanner.SearchSchedules();
    ASSERT_TRUE(Queue().isEmpty());

    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(edited).constData(), &before), 0);
    Schedule("Edited", {ScheduleEntry::Daily({8, 1})});
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(edited).constData(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(edited).constData(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);

    clock.Advance(60);
    scanner.SearchSchedules();
    EXPECT_EQ(Queue(), QStringList{"Edited"});
    clock.Advance(60);
    scanner.SearchSchedules();
    EXPECT_EQ(Queue(), (QStringList{"Edited", "Kept"}));
}

// Between changes the scan takes the folder's change notices instead of looking at each file;
// every way a schedule can change still shows at the next scan.
TEST_F(ScheduleScannerTest, EveryKindOfChangeShowsAtTheNextScanOfAnIdleFolder) {
    const QString at0900 = ScheduleEntry::Daily({9, 0});
    const QString at0801 = ScheduleEntry::Daily({8, 1});
    const QString outsideLinked = root.filePath("linked.dll");
    const QString outsideTwin = root.filePath("twin.dll");
    for (const QString& name : {"Edited", "Renamed"})
        Schedule(name, {at0900});
    Schedule("Removed", {ScheduleEntry::Daily({8, 2})});
    Schedule("Old", {ScheduleEntry::Daily({8, 3})});
    WriteLines(outsideLinked, {at0900});
    WriteLines(outsideTwin, {at0900});
    const QString folder = paths.psTemplatesPath;
    ASSERT_TRUE(QFile::link(outsideLinked, folder + "/sche_Linked.dll"));
    ASSERT_EQ(::link(QFile::encodeName(outsideTwin).constData(),
                     QFile::encodeName(folder + "/sche_Twin.dll").constData()),
              0);
    ASSERT_TRUE(Settled(paths.psTemplatesPath));
    Tavrels::ScheduleScanner scanner(paths.psTemplatesPath, paths.QueuesFile, clock);
    clock.SetLocal({2024, 6, 3}, {7, 59, 15});
    ScanEveryMinute(scanner, 2); // reads the files, watched from then on; 08:00 is idle
    ASSERT_TRUE(Queue().isEmpty());

    // A file with a name elsewhere changes without a notice in the folder.
    WriteLines(outsideLinked, {at0801});
    WriteLines(outsideTwin, {at0801});
    ScanEveryMinute(scanner, 1);
    EXPECT_EQ(Queue(), (QStringList{"Linked", "Twin"}));

    const QString at0802 = ScheduleEntry::Daily({8, 2});
    Schedule("Added", {at0802});
    Schedule("Edited", {at0802}); // in place, the same size
    WriteLines(folder + "/renamed.tmp", {at0802});
    ASSERT_EQ(std::rename(QFile::encodeName(folder + "/renamed.tmp").constData(),
                          QFile::encodeName(folder + "/sche_Renamed.dll").constData()),
              0);
    ASSERT_TRUE(QFile::remove(folder + "/sche_Removed.dll"));
    ScanEveryMinute(scanner, 1);
    EXPECT_EQ(Queue(), (QStringList{"Linked", "Twin", "Added", "Edited", "Renamed"}));

    // The data folder moved away and another made in its place: the new one's schedules count.
    ASSERT_TRUE(QDir().rename(paths.DataPath, root.filePath("moved")));
    Schedule("Fresh", {ScheduleEntry::Daily({8, 3})});
    scanner.SearchSchedules();
    EXPECT_EQ(Queue(), QStringList{"Fresh"});
}

// The state of the minutes judged is kept only when a restart must not judge them again; a
// restart after idle minutes neither queues a sent template again nor misses a due one.
TEST_F(ScheduleScannerTest, ARestartAfterIdleMinutesOrAClockSetBackJudgesAsIfKeptEveryMinute) {
    Schedule("Early", {ScheduleEntry::Daily({8, 6})});
    Schedule("Due", {ScheduleEntry::Daily({10, 2})});
    Schedule("Later", {ScheduleEntry::Daily({10, 12})});
    ASSERT_TRUE(Settled(paths.psTemplatesPath));
    const QString state = Tavrels::ScheduleScanner::StateFile(paths);
    const auto restart = [&] {
        Tavrels::ScheduleScanner(paths.psTemplatesPath, paths.QueuesFile, clock, state)
            .SearchSchedules();
    };
    {
        Tavrels::ScheduleScanner scanner(paths.psTemplatesPath, paths.QueuesFile, clock, state);
        clock.SetLocal({2024, 6, 3}, {10, 0, 20});
        ScanEveryMinute(scanner, 10); // 10:00 to 10:09; "Due" at 10:02
    }
    ASSERT_EQ(Queue(), QStringList{"Due"});
    Mailcore::SendQueue(paths.QueuesFile).Remove("Due"); // sent
    clock.SetLocal({2024, 6, 3}, {10, 12, 5});           // killed at 10:09, started again
    restart();
    EXPECT_EQ(Queue(), QStringList{"Later"});
    Mailcore::SendQueue(paths.QueuesFile).Remove("Later");

    {
        Tavrels::ScheduleScanner scanner(paths.psTemplatesPath, paths.QueuesFile, clock, state);
        ScanEveryMinute(scanner, 3);              // 10:12 judged already; 10:13 and 10:14
        clock.SetLocal({2024, 6, 3}, {8, 0, 20}); // the clock set back two hours
        ScanEveryMinute(scanner, 5);              // 08:00 to 08:04
    }
    clock.SetLocal({2024, 6, 3}, {8, 7, 5}); // killed at 08:04, started again
    restart();
    EXPECT_EQ(Queue(), QStringList{"Early"});
}

// A state that could not be written after a due minute is written at the next scan, so a
// restart does not queue the sent template again.
TEST_F(ScheduleScannerTest, AStateThatFailedToWriteIsWrittenAtTheNextIdleScan) {
    Schedule("Due", {ScheduleEntry::Daily({10, 2})});
    ASSERT_TRUE(Settled(paths.psTemplatesPath));
    const QString state = Tavrels::ScheduleScanner::StateFile(paths);
    {
        Tavrels::ScheduleScanner scanner(paths.psTemplatesPath, paths.QueuesFile, clock, state);
        clock.SetLocal({2024, 6, 3}, {10, 1, 20});
        ScanEveryMinute(scanner, 1);
        Platform::WriteFaults::FailAfter(1); // the queue's write, not the state's
        ScanEveryMinute(scanner, 1);
        Platform::WriteFaults::Clear();
        ASSERT_EQ(Queue(), QStringList{"Due"});
        ScanEveryMinute(scanner, 2); // 10:03 and 10:04, idle
    }
    Mailcore::SendQueue(paths.QueuesFile).Remove("Due"); // sent
    Tavrels::ScheduleScanner(paths.psTemplatesPath, paths.QueuesFile, clock, state)
        .SearchSchedules();
    EXPECT_TRUE(Queue().isEmpty());
}

// A scheduler stopped and started again with its clock set back, also across a reboot or in
// the autumn hour, judges none of the minutes it judged before; those it never judged still
// fall due.
TEST_F(ScheduleScannerTest, ARestartWithTheClockSetBackJudgesNoMinuteTwice) {
    // Its own boot, so that a case can start the machine again.
    class BootedClock : public FixedClock {
    public:
        BootTime Boot() const override { return boot; }
        BootTime boot{"first-boot", 3'600'000};
    };
    const QDate june(2024, 6, 3), autumn(2024, 10, 27);
    const struct {
        const char* name;
        QDateTime first, again; // UTC; each start scans ten minutes
        bool reboot;
        QStringList queued; // by the second start
    } cases[] = {
        // Berlin's 10:03 (UTC+2), then 10:01.
        {"back", {june, {8, 3, 20}, Qt::UTC}, {june, {8, 1, 10}, Qt::UTC}, false, {}},
        {"back after a reboot", {june, {8, 3, 20}, Qt::UTC}, {june, {8, 1, 10}, Qt::UTC}, true, {}},
        // 02:03 in summer time, then 02:01 in winter time an hour later.
        {"autumn hour", {autumn, {0, 3, 20}, Qt::UTC}, {autumn, {1, 1, 10}, Qt::UTC}, false, {}},
        // 09:55: the minutes before the first start were never judged.
        {"back before the first start",
         {june, {8, 3, 20}, Qt::UTC},
         {june, {7, 55, 10}, Qt::UTC},
         false,
         {"Before"}},
    };
    const QString state = Tavrels::ScheduleScanner::StateFile(paths);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(paths.QueuesFile);
        QFile::remove(state);
        BootedClock booted;
        booted.SetUtc(c.first);
        const int hour = booted.Now().time().hour();
        Schedule("Due", {ScheduleEntry::Daily({hour, 5})});
        Schedule("Before", {ScheduleEntry::Daily({hour - 1, 58})});
        {
            Tavrels::ScheduleScanner scanner(paths.psTemplatesPath, paths.QueuesFile, booted,
                                             state);
            for (int minute = 0; minute < 10; ++minute, booted.Advance(60))
                scanner.SearchSchedules();
        }
        ASSERT_EQ(Queue(), QStringList{"Due"});
        Mailcore::SendQueue(paths.QueuesFile).Remove("Due"); // sent
        if (c.reboot)
            booted.boot = {"second-boot", 60'000};
        booted.SetUtc(c.again);
        Tavrels::ScheduleScanner again(paths.psTemplatesPath, paths.QueuesFile, booted, state);
        for (int minute = 0; minute < 10; ++minute, booted.Advance(60))
            again.SearchSchedules();
        EXPECT_EQ(Queue(), c.queued);
    }
}

// A state file of an earlier version holds the last minute scanned alone; a restart still
// judges the minutes since.
TEST_F(ScheduleScannerTest, AStateOfTheLastMinuteAloneStillCatchesUp) {
    Schedule("Due", {ScheduleEntry::Daily({10, 2})});
    const QString state = Tavrels::ScheduleScanner::StateFile(paths);
    SchedulerTest::WriteBytes(state, "2024-06-03T08:00:00Z");
    clock.SetLocal({2024, 6, 3}, {10, 3, 5});
    Tavrels::ScheduleScanner(paths.psTemplatesPath, paths.QueuesFile, clock, state)
        .SearchSchedules();
    EXPECT_EQ(Queue(), QStringList{"Due"});
}

} // namespace
