/*
 * Tests TemplateFiles, which deletes and renames a template's head_, content_ and sche_ files in
 * one folder together with its lines in the list file. A fixture gives each test a fresh temporary
 * folder holding the list, writes template files whose bytes are their own name, and reads the
 * folder and list back for comparison. The tests cover name cleaning and refusals, complete
 * deletes and renames, a rename blocked by a stray file, crafted names, and writes made to fail
 * through WriteFaults, where nothing may change.
 */
#include "app/templates/TemplateFiles.h"
#include "platform/files/AtomicFileGroup.h"
#include "platform/files/WriteFaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <functional>

using Tavrel::TemplateFiles;

namespace {

class TemplateFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        folder = root.filePath("templates");
        ASSERT_TRUE(QDir().mkpath(folder));
        // The list lives inside the template folder, so Folder() and the snapshots include it.
        list = folder + "/templates.dll";
    }

    void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Unscheduled templates get no sche_ file, which lets a test check that a missing file does
    // not stop a delete.
    void Template(const QString& name, bool scheduled = true) {
        for (const char* prefix : {"head_", "content_", "sche_"})
            if (scheduled || qstrcmp(prefix, "sche_") != 0)
                Write(folder + u'/' + QLatin1String(prefix) + name + ".dll", name.toUtf8());
    }

    // The folder's files but its lock file.
    QStringList Folder() const {
        // Hidden files are listed too, so that any leftover dot file would show up in a
        // comparison.
        QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        files.removeAll(".corvimo.lock");
        return files;
    }

    // A missing list reads as empty, the same as an empty file.
    QByteArray List() const {
        QFile file(list);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir root;
    QString folder;
    QString list;
};

TEST(TemplateNames, CleanNameAndRefusals) {
    EXPECT_EQ(TemplateFiles::CleanName("  a:b?c\\d/e*f\"g<h>i|j  "), "abcdefghij");
    // The comparison with existing names ignores case and surrounding spaces ("spaced" clashes
    // with " Spaced "). Only a case change of the template's own name, such as "offer", is
    // allowed; the unchanged name is refused as TEMP_NOT_CHANGE.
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
    for (const auto& c : cases)
        EXPECT_EQ(TemplateFiles::RenameRefusal(c.oldName, c.newName, names), c.refusal)
            << c.oldName << " -> " << c.newName;
}

TEST_F(TemplateFilesTest, DeleteRemovesTheLinesAndEveryFile) {
    Template("Offer");
    Template("Invoice", false);
    Template("Keep");
    // "Offer" appears twice in the list, and both lines must go.
    Write(list, "Offer\r\nInvoice\r\nKeep\r\nOffer\r\n");
    const TemplateFiles files(folder, list);
    EXPECT_EQ(files.Delete("Offer"), std::nullopt);
    EXPECT_EQ(files.Delete("Invoice"), std::nullopt);
    EXPECT_EQ(List(), "Keep\r\n");
    EXPECT_EQ(Folder(),
              (QStringList{"content_Keep.dll", "head_Keep.dll", "sche_Keep.dll", "templates.dll"}));
}

TEST_F(TemplateFilesTest, RenameMovesEveryFileAndPutsTheNameLast) {
    Template("Offer");
    Template("Other");
    Write(list, "Offer\r\nOther\r\n");
    // The renamed entry moves to the end of the list, after "Other".
    EXPECT_EQ(TemplateFiles(folder, list).Rename("Offer", "offer 2"), std::nullopt);
    EXPECT_EQ(List(), "Other\r\noffer 2\r\n");
    EXPECT_EQ(Folder(), (QStringList{"content_Other.dll", "content_offer 2.dll", "head_Other.dll",
                                     "head_offer 2.dll", "sche_Other.dll", "sche_offer 2.dll",
                                     "templates.dll"}));
}

TEST_F(TemplateFilesTest, RenameOntoAnOrphanFileChangesNothing) {
    Template("Offer");
    Write(folder + "/content_New.dll", "orphan");
    Write(list, "Offer\r\n");
    const QStringList before = Folder();
    // The refusal is the path of the file that stands in the way, and the orphan keeps its bytes.
    EXPECT_EQ(TemplateFiles(folder, list).Rename("Offer", "New"), folder + "/content_New.dll");
    EXPECT_EQ(Folder(), before);
    EXPECT_EQ(List(), "Offer\r\n");
    QFile orphan(folder + "/content_New.dll");
    ASSERT_TRUE(orphan.open(QIODevice::ReadOnly));
    EXPECT_EQ(orphan.readAll(), "orphan");
}

TEST_F(TemplateFilesTest, CraftedNamesReachNoFileOutsideTheFolder) {
    Write(root.filePath("x.dll"), "outside");
    QDir().mkpath(folder + "/head_a");
    Write(folder + "/head_a/b.dll", "inside a sub-folder");
    Write(list, "../x\r\na/b\r\na\tb\r\n");
    const TemplateFiles files(folder, list);
    for (const QString& name : QStringList{"../x", "a/b", "a\tb"}) {
        // A rename from a name with "..", a slash or a tab is refused, and delete only drops its
        // list line. Neither the file above the folder nor the one in the sub-folder is touched.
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
TEST_F(TemplateFilesTest, AFailedDeleteOrRenameChangesNothing) {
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
    const TemplateFiles files(folder, list);
    const std::function<std::optional<QString>()> changes[] = {
        [&] { return files.Delete("Offer"); },
        [&] { return files.Rename("Offer", "Deal"); },
    };
    for (const auto& change : changes) {
        // Failing the first or the second write must leave every byte as it was and return a path
        // inside the folder.
        for (int failing : {0, 1}) {
            const auto before = snapshot();
            Platform::WriteFaults::FailAfter(failing);
            const auto failed = change();
            Platform::WriteFaults::Clear();
            EXPECT_TRUE(failed && failed->startsWith(folder)) << failing;
            EXPECT_EQ(snapshot(), before) << failing;
        }
    }
    // Rename runs before delete, because the delete targets "Deal", the name the rename gives. The
    // rename succeeds here because every earlier failure left "Offer" in place.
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
        // Raises the failing step until the change goes through. For example, with four steps a
        // failure at 0, 1, 2 or 3 each leaves the snapshot unchanged, and at 4 the change
        // succeeds.
        for (;; ++failing) {
            const auto before = snapshot();
            Platform::WriteFaults::FailStepAfter(failing);
            const auto failed = step.change();
            Platform::WriteFaults::Clear();
            if (!failed)
                break;
            EXPECT_TRUE(failed->startsWith(folder)) << failing;
            EXPECT_EQ(snapshot(), before) << failing;
            // Recovery after a failed step must not finish the change either: the folder stays at
            // its earlier state.
            Platform::AtomicFileGroup::Recover(folder);
            EXPECT_EQ(snapshot(), before) << failing << ": completed after all";
            // Guards against a loop that never ends if every attempt fails.
            ASSERT_LT(failing, 10);
        }
        EXPECT_EQ(failing, step.steps);
        EXPECT_EQ(List(), step.listAfter);
    }
}

} // namespace
