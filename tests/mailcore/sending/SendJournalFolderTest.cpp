#include "mailcore/sending/SendJournalFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using Mailcore::SendJournal;
using Mailcore::SendJournalFolder;

namespace {

void Age(const QString& path, int days) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-days),
                                 QFileDevice::FileModificationTime));
}

} // namespace

// Each program keeps its runs apart; a run an earlier version kept in the shared folder is found
// by its key and moved in; old journals go, here and in the shared folder, recent ones stay.
TEST(SendJournalFolder, ProgramsApartEarlierRunsMovedInOldOnesRemoved) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const SendJournalFolder window(data.path(), SendJournalFolder::Program::Window);
    const SendJournalFolder scheduler(data.path(), SendJournalFolder::Program::Scheduler);
    EXPECT_NE(window.Path(), scheduler.Path());

    // What an earlier version wrote for the key: the same file name, in data/journal.
    const QString shared = data.filePath("journal");
    const QString earlierPath =
        shared + u'/' + QFileInfo(scheduler.For("A\tLetter").Path()).fileName();
    const SendJournal earlier(earlierPath);
    ASSERT_TRUE(earlier.Begin() && earlier.Ending("a@example.org") &&
                earlier.Result("a@example.org", true) && earlier.Sync());
    const SendJournal moved = scheduler.For("A\tLetter");
    EXPECT_FALSE(QFileInfo::exists(earlierPath));
    EXPECT_EQ(moved.Read().sent, QStringList{"a@example.org"});
    EXPECT_TRUE(window.Journals().isEmpty());
    ASSERT_EQ(scheduler.Journals().size(), 1);
    EXPECT_EQ(scheduler.Journals()[0].Path(), moved.Path());

    const SendJournal recent = window.For("recent");
    const SendJournal old = window.For("old");
    const SendJournal oldShared(shared + "/run_0123456789abcdef01234567.dll");
    for (const SendJournal* journal : {&recent, &old, &oldShared})
        ASSERT_TRUE(journal->Begin() && journal->Sync());
    QFile other(window.Path() + "/notes.txt");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    for (const QString& path : {old.Path(), oldShared.Path(), other.fileName()})
        Age(path, SendJournalFolder::WindowKeptDays + 1);
    window.RemoveOlderThan(
        QDateTime::currentDateTime().addDays(-SendJournalFolder::WindowKeptDays));
    EXPECT_TRUE(QFileInfo::exists(recent.Path()));
    EXPECT_FALSE(QFileInfo::exists(old.Path()));
    EXPECT_FALSE(QFileInfo::exists(oldShared.Path()));
    EXPECT_TRUE(QFileInfo::exists(other.fileName())); // not a journal
    EXPECT_TRUE(QFileInfo::exists(moved.Path()));     // the scheduler's own
}
