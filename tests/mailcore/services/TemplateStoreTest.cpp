/*
 * Tests TemplateStore's Delete and Rename on a real folder. A template is its head_, content_ and
 * sche_ files named after it, plus its CR LF line in the list file, and possibly a line in the
 * send queue and a run journal found by its id. Both calls return no value on success and
 * otherwise a path naming the file at fault. The tests check that all parts of a template change
 * together, and that a refused, faulted or killed change leaves every file as it was, or whole
 * once AtomicFileGroup::Recover has run.
 */
#include "mailcore/services/TemplateStore.h"
#include "mailcore/schedule/SendQueue.h"
#include "mailcore/services/TemplateId.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/AtomicFileGroup.h"
#include "platform/files/WriteFaults.h"
#include "platform/ini/IniFile.h"
#include "tests/support/KillPoints.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <functional>

using Mailcore::TemplateStore;

namespace {

class TemplateStoreTest : public ::testing::Test {
protected:
    // Setup lives in SetUp rather than the constructor, so a failed ASSERT stops the test before
    // its body runs. The queue file sits beside the templates folder, not in it.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        folder = root.filePath("templates");
        ASSERT_TRUE(QDir().mkpath(folder));
        list = folder + "/templates.dll";
        queue = root.filePath("queues.dll");
    }

    void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Each file gets the same small INI body, whose Id is the template's name. An unscheduled
    // template has no sche_ file.
    void Template(const QString& name, bool scheduled = true) {
        for (const char* prefix : {"head_", "content_", "sche_"})
            if (scheduled || qstrcmp(prefix, "sche_") != 0)
                Write(folder + u'/' + QLatin1String(prefix) + name + ".dll",
                      "[Head]\r\nId=" + name.toUtf8() + "\r\n");
    }

    // The folder's files but its lock file.
    QStringList Folder() const {
        // Hidden files are listed so that a leftover temporary file would show in comparisons;
        // only the lock file is dropped.
        QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        files.removeAll(".corvimo.lock");
        return files;
    }

    QByteArray List() const { return Read(list); }
    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir root;
    QString folder;
    QString list;
    QString queue;
};

TEST(TemplateNames, CleanNameAndRefusals) {
    EXPECT_EQ(TemplateStore::CleanName("  a:b?c\\d/e*f\"g<h>i|j  "), "abcdefghij");
    const QStringList names{"Offer", "Invoice", " Spaced "};
    const struct {
        const char* oldName;
        const char* newName;
        std::optional<QString> refusal;
    } cases[] = {
        {"Offer", "Offer", QStringLiteral("TEMP_NOT_CHANGE")},
        {"Offer", "invoice", QStringLiteral("SENDER_EXISTS")},
        {"Offer", "spaced", QStringLiteral("SENDER_EXISTS")},
        {"Offer", "offer", std::nullopt},
        {"Offer", "New", std::nullopt},
    };
    // Keeping the same name is refused as unchanged. A name matching another template regardless
    // of letter case or surrounding spaces is refused as existing. Changing only the case of its
    // own name is allowed, and so is a new name.
    for (const auto& c : cases)
        EXPECT_EQ(TemplateStore::RenameRefusal(c.oldName, c.newName, names), c.refusal)
            << c.oldName << " -> " << c.newName;
}

TEST_F(TemplateStoreTest, DeleteRemovesTheLinesAndEveryFile) {
    Template("Offer");
    Template("Invoice", false);
    Template("Keep");
    // Offer is listed twice, and deleting it drops both lines. Invoice is deleted even though it
    // has no sche_ file.
    Write(list, "Offer\r\nInvoice\r\nKeep\r\nOffer\r\n");
    const TemplateStore files(folder, list, queue);
    EXPECT_EQ(files.Delete("Offer"), std::nullopt);
    EXPECT_EQ(files.Delete("Invoice"), std::nullopt);
    EXPECT_EQ(List(), "Keep\r\n");
    EXPECT_EQ(Folder(),
              (QStringList{"content_Keep.dll", "head_Keep.dll", "sche_Keep.dll", "templates.dll"}));
}

TEST_F(TemplateStoreTest, RenameMovesEveryFileAndPutsTheNameLast) {
    Template("Offer");
    Template("Other");
    Write(list, "Offer\r\nOther\r\n");
    // The renamed line moves to the end of the list, and all three files take the new name.
    EXPECT_EQ(TemplateStore(folder, list, queue).Rename("Offer", "offer 2"), std::nullopt);
    EXPECT_EQ(List(), "Other\r\noffer 2\r\n");
    EXPECT_EQ(Folder(), (QStringList{"content_Other.dll", "content_offer 2.dll", "head_Other.dll",
                                     "head_offer 2.dll", "sche_Other.dll", "sche_offer 2.dll",
                                     "templates.dll"}));
}

// The queue's line and the run's journal are the template's too: a rename keeps the line's place
// and the journal (found by the template's id), and takes a journal kept under the old name,
// before ids, to the id; a delete takes both away. Lines of other templates stay.
TEST_F(TemplateStoreTest, QueueLineAndRunJournalGoWithTheTemplate) {
    Template("Offer");
    // Old's head has no Id, like a template from before ids. Offer appears twice in the queue, and
    // Offer's journal is keyed by its Id, which is Offer.
    Write(folder + "/head_Old.dll", "[Head]\r\nTo=a@example.org\r\n");
    Write(list, "Offer\r\nOld\r\n");
    Write(queue, "First\r\nOffer\r\nOld\r\nLast\r\nOffer\r\n");
    const Mailcore::QueuedRunJournals journals(root.path());
    ASSERT_TRUE(QDir().mkpath(journals.Folder().Path()));
    Write(journals.PathOf("Offer"), "run of Offer");
    Write(journals.NamedPath("Old"), "run of Old, before ids");
    const TemplateStore store(folder, list, queue);

    EXPECT_EQ(store.Rename("Offer", "Deal"), std::nullopt);
    EXPECT_EQ(store.Rename("Old", "New"), std::nullopt);
    // Each renamed queue line keeps its first place, and Offer's later duplicate is gone. Offer's
    // journal stays under its id, which the rename does not change.
    EXPECT_EQ(Read(queue), "First\r\nDeal\r\nNew\r\nLast\r\n");
    EXPECT_EQ(Read(journals.PathOf("Offer")), "run of Offer");
    const auto head = Platform::IniFile::Load(folder + "/head_New.dll");
    ASSERT_TRUE(head);
    // The rename gave Old an id and kept its other head keys, and its journal moved from the
    // name-based path to that id.
    const QString id = Mailcore::TemplateId::Of(*head);
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(Platform::IniFile::Read(*head, "Head", "To"), "a@example.org");
    EXPECT_FALSE(QFileInfo::exists(journals.NamedPath("Old")));
    EXPECT_EQ(Read(journals.PathOf(id)), "run of Old, before ids");

    // The deletes drop the queue lines, the journals and all files, leaving only an empty list
    // file.
    EXPECT_EQ(store.Delete("Deal"), std::nullopt);
    EXPECT_EQ(store.Delete("New"), std::nullopt);
    EXPECT_EQ(Read(queue), "First\r\nLast\r\n");
    EXPECT_EQ(List(), "");
    EXPECT_TRUE(journals.Folder().Journals().isEmpty());
    EXPECT_EQ(Folder(), QStringList{"templates.dll"});
}

// A queue that cannot be read or written is named, and nothing of the template changes: files,
// list, queue and journal stay as they were.
TEST_F(TemplateStoreTest, AQueueThatCannotBeChangedIsNamedAndNothingChanges) {
    Template("Offer");
    Write(list, "Offer\r\n");
    const Mailcore::QueuedRunJournals journals(root.path());
    ASSERT_TRUE(QDir().mkpath(journals.Folder().Path()));
    Write(journals.PathOf("Offer"), "run of Offer");
    const struct {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"mode 000",
         [&] {
             Write(queue, "Offer\r\n");
             // With no permission bits at all, the queue can be neither opened nor written.
             QFile::setPermissions(queue, {});
         }},
        {"a folder",
         [&] {
             // A folder at the queue's path cannot be opened as a file.
             QDir().mkpath(queue);
         }},
    };
    const TemplateStore store(folder, list, queue);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        const QStringList files = Folder();
        // Both calls refuse and name the queue, and neither touches the template's files, list
        // line or journal.
        EXPECT_EQ(store.Rename("Offer", "Deal"), queue);
        EXPECT_EQ(store.Delete("Offer"), queue);
        EXPECT_EQ(Folder(), files);
        EXPECT_EQ(List(), "Offer\r\n");
        EXPECT_EQ(Read(journals.PathOf("Offer")), "run of Offer");
        // Restores permissions and then removes the queue, whether it is a file or a folder, so
        // the next case starts with no queue.
        QFile::setPermissions(queue, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(queue);
        QDir().rmdir(queue);
    }
}

// A rename or a delete killed before any of its file changes leaves the template whole under one
// name, or gone whole, once the next reader recovers the folder; a line the scheduler adds to the
// queue in between stays, and the template's own line is there once, under its name, or gone.
TEST_F(TemplateStoreTest, KilledAnywhereTheTemplateIsWholeAndTheQueueKeepsLinesAddedMeanwhile) {
    const Mailcore::QueuedRunJournals journals(root.path());
    ASSERT_TRUE(QDir().mkpath(journals.Folder().Path()));
    const TemplateStore store(folder, list, queue);
    const auto reset = [&] {
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(folder + u'/' + name);
        Template("Offer");
        Write(list, "Offer\r\n");
        Write(queue, "First\r\nOffer\r\n");
        Write(journals.PathOf("Offer"), "run");
    };
    const struct {
        const char* what;
        std::function<void()> change;
        const char* after; // the name it has when done; none when deleted
    } changes[] = {
        {"rename", [&] { store.Rename("Offer", "Deal"); }, "Deal"},
        {"delete", [&] { store.Delete("Offer"); }, nullptr},
    };
    for (const auto& c : changes) {
        reset();
        // Point 0 gives the number of file changes the change makes; more than three are needed
        // for the kills below to cover several stages. Each point from 1 to that number is then
        // killed in turn.
        const int calls = Testing::RunKilledAt(c.change, 0).changes;
        ASSERT_GT(calls, 3) << c.what;
        for (int point = 1; point <= calls; ++point) {
            SCOPED_TRACE(std::string(c.what) + " killed at " + std::to_string(point));
            reset();
            ASSERT_TRUE(Testing::RunKilledAt(c.change, point).killed);
            // A line the scheduler adds after the kill, which recovery must not lose.
            Mailcore::SendQueue(queue).Add("Later");
            // As the next start does: the change completed or undone, stray temporary files gone.
            Platform::AtomicFileGroup::Recover(folder);
            Platform::AtomicFile::RemoveStale(folder);
            // Whether the change counts as done is judged by head_Offer.dll alone; the checks
            // below then require every other part to agree.
            const bool done = !QFileInfo::exists(folder + "/head_Offer.dll");
            const QString name = done ? QString::fromLatin1(c.after) : QStringLiteral("Offer");
            QStringList files{"templates.dll"};
            if (!name.isEmpty())
                files << "content_" + name + ".dll"
                      << "head_" + name + ".dll"
                      << "sche_" + name + ".dll";
            files.sort();
            EXPECT_EQ(Folder(), files);
            EXPECT_EQ(List(), name.isEmpty() ? QByteArray() : name.toUtf8() + "\r\n");
            EXPECT_EQ(Read(queue), "First\r\n" +
                                       (name.isEmpty() ? QByteArray() : name.toUtf8() + "\r\n") +
                                       "Later\r\n");
            // The journal is keyed by the unchanged id Offer, so it survives a rename and goes
            // with a delete.
            EXPECT_EQ(QFileInfo::exists(journals.PathOf("Offer")), !name.isEmpty());
        }
    }
}

TEST_F(TemplateStoreTest, RenameOntoAnOrphanFileChangesNothing) {
    Template("Offer");
    Write(folder + "/content_New.dll", "orphan");
    Write(list, "Offer\r\n");
    const QStringList before = Folder();
    // An existing content_New.dll, with no head file or list line, blocks the rename. The result
    // names that file, and nothing moves.
    EXPECT_EQ(TemplateStore(folder, list, queue).Rename("Offer", "New"),
              folder + "/content_New.dll");
    EXPECT_EQ(Folder(), before);
    EXPECT_EQ(List(), "Offer\r\n");
    QFile orphan(folder + "/content_New.dll");
    ASSERT_TRUE(orphan.open(QIODevice::ReadOnly));
    EXPECT_EQ(orphan.readAll(), "orphan");
}

TEST_F(TemplateStoreTest, CraftedNamesReachNoFileOutsideTheFolder) {
    Write(root.filePath("x.dll"), "outside");
    QDir().mkpath(folder + "/head_a");
    Write(folder + "/head_a/b.dll", "inside a sub-folder");
    Write(list, "../x\r\na/b\r\na\tb\r\n");
    const TemplateStore files(folder, list, queue);
    // Rename refuses each crafted name, whether it holds a parent step, a slash or a tab. Delete
    // reaches no file outside the folder or in the head_a sub-folder, yet the list ends empty, so
    // their lines are dropped.
    for (const QString& name : QStringList{"../x", "a/b", "a\tb"}) {
        EXPECT_TRUE(files.Rename(name, "Safe")) << name.toStdString();
        files.Delete(name);
    }
    EXPECT_TRUE(QFileInfo::exists(root.filePath("x.dll")));
    EXPECT_TRUE(QFileInfo::exists(folder + "/head_a/b.dll"));
    EXPECT_EQ(List(), "");
}

// Each write of a delete or rename in turn fails (the new list, the record of the change), and
// then each of its renames and removals, once: the failure names a file and every file is as
// it was, byte for byte, and stays so; the folder takes the next change.
TEST_F(TemplateStoreTest, AFailedDeleteOrRenameChangesNothing) {
    Template("Offer");
    Template("Other");
    Write(list, "Offer\r\nOther\r\n");
    const auto snapshot = [&] {
        QMap<QString, QByteArray> files;
        for (const QString& name : Folder()) {
            QFile file(folder + u'/' + name);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            files.insert(name, file.readAll());
        }
        return files;
    };
    const TemplateStore files(folder, list, queue);
    const std::function<std::optional<QString>()> changes[] = {
        [&] { return files.Delete("Offer"); },
        [&] { return files.Rename("Offer", "Deal"); },
    };
    for (const auto& change : changes) {
        for (int failing : {0, 1}) {
            const auto before = snapshot();
            // With 0 the first write fails, with 1 the second. Clear follows at once so that the
            // snapshot and later changes write normally.
            Platform::WriteFaults::FailAfter(failing);
            const auto failed = change();
            Platform::WriteFaults::Clear();
            EXPECT_TRUE(failed && failed->startsWith(folder)) << failing;
            // The snapshot compares every file's bytes, not just the file names.
            EXPECT_EQ(snapshot(), before) << failing;
        }
    }
    const struct {
        const char* what;
        std::function<std::optional<QString>()> change;
        int steps; // three files and the list
        QByteArray listAfter;
    } steps[] = {
        {"rename", [&] { return files.Rename("Offer", "Deal"); }, 4, "Other\r\nDeal\r\n"},
        {"delete", [&] { return files.Delete("Deal"); }, 4, "Other\r\n"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        int failing = 0;
        for (;; ++failing) {
            const auto before = snapshot();
            // Fails the n-th rename or removal step. The loop grows n until the change goes
            // through, which takes one failed attempt per step.
            Platform::WriteFaults::FailStepAfter(failing);
            const auto failed = step.change();
            Platform::WriteFaults::Clear();
            if (!failed)
                break;
            EXPECT_TRUE(failed->startsWith(folder)) << failing;
            EXPECT_EQ(snapshot(), before) << failing;
            // Recovery must roll back, not finish, a change whose step failed, so the files still
            // match the snapshot.
            Platform::AtomicFileGroup::Recover(folder);
            EXPECT_EQ(snapshot(), before) << failing << ": completed after all";
            // Stops the loop if the change never succeeds.
            ASSERT_LT(failing, 10);
        }
        // The rename that finally succeeds leaves Deal, which the delete case then removes.
        EXPECT_EQ(failing, step.steps);
        EXPECT_EQ(List(), step.listAfter);
    }
}

} // namespace
