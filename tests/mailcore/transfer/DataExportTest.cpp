/*
 * Tests DataExport, which copies the ticked data sets of a data folder into a KorbData folder in a
 * chosen destination and reports a TransferResult with a message key and the failed paths.
 * DataFolderFixture supplies a filled data folder. Tree maps files under a folder, by relative
 * path, to their bytes, and Exportable is what an export with every row ticked must hold. The
 * tests check which files go or stay for given rows, how an earlier export is reused, that Check
 * refuses bad destinations before anything is written, and that links are neither copied, followed
 * nor written through.
 */
#include "mailcore/transfer/DataExport.h"

#include "mailcore/transfer/DataSets.h"

#include "DataFolderFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using Mailcore::DataExport;
using Mailcore::DataSets;
using Mailcore::TransferResult;

namespace {

// The captions of every row DataSets offers, in its order.
QStringList AllRows() {
    QStringList captions;
    for (const Mailcore::DataSet& set : DataSets::Rows())
        captions << set.Caption;
    return captions;
}

QStringList AllBut(const QStringList& dropped) {
    QStringList captions = AllRows();
    for (const QString& caption : dropped)
        captions.removeAll(caption);
    return captions;
}

class DataExportTest : public DataFolderFixture {
protected:
    TransferResult Export(const QStringList& ticked) const {
        return DataExport(data).Run(dest, ticked);
    }
    // The data folder as an export of every row holds it.
    QMap<QString, QByteArray> Exportable() const {
        // Tree keys are paths relative to the folder, such as data/queues.dll.
        QMap<QString, QByteArray> tree = Tree(data.DataFolder);
        tree.remove(QFileInfo(data.MarkerFile).fileName());
        tree.remove("data/queues.dll");
        // Any name beginning with .corvimo, at the top or after any slash, is a store working file
        // or lock and is never exported.
        tree.removeIf([](const auto& file) {
            return file.key().startsWith(".corvimo") || file.key().contains("/.corvimo");
        });
        return tree;
    }

    QString dest = NewFolder("dest");
    // Every export in these tests lands here.
    QString korb = dest + "/KorbData";
};

TEST_F(DataExportTest, EveryRowTickedCopiesTheDataFolderLessMarkerAndQueue) {
    // Working files of the data store's writers stay where they are.
    WriteFile(data.DataPath + "/.corvimo.lock", "");
    WriteFile(data.psTemplatesPath + "/.corvimo-tmp-templates.dll.a1b2c3", "half");
    // So do the programs' one-copy locks in the data folder.
    WriteFile(data.DataFolder + "/.corvimo-locks/tavrels-1-2.lock", "");
    // A snapshot of the source, to show that exporting only reads it.
    const QMap<QString, QByteArray> before = Tree(data.DataFolder);
    const TransferResult result = Export(AllRows());
    EXPECT_EQ(result.MessageKey, "EXPORT_SUCC");
    EXPECT_TRUE(result.Failed.isEmpty()) << result.Failed.join(' ').toStdString();
    // With every row ticked the result still equals Exportable, so the working and lock files
    // written above are left out.
    EXPECT_EQ(Tree(korb), Exportable());
    EXPECT_EQ(Tree(data.DataFolder), before);
}

TEST_F(DataExportTest, UntickedSetsAreLeftOutAndTheRestStays) {
    // absent lists the paths, relative to the data folder, that a case's unticked rows must keep
    // out of the export; Part gives the files under each one.
    const struct {
        const char* name;
        QStringList ticked;
        QStringList absent;
    } cases[] = {
        {"only logs",
         {"Sending Logs"},
         {"data/templates", "data/macros.dll", "data/prompts.dll", "data/smtp.dll",
          "data/proxy.dll", "data/senders.dll", "data/signs", "data/options.dll"}},
        {"no templates, no signatures",
         AllBut({"Templates (Includes Schedule)", "Signatures"}),
         {"data/templates", "data/signs"}},
        {"only macros",
         {"Macros"},
         {"data/templates", "data/prompts.dll", "data/smtp.dll", "data/proxy.dll",
          "data/senders.dll", "data/signs", "data/options.dll", "logs"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty destination, so nothing from an earlier case remains.
        QDir(dest).removeRecursively();
        QDir().mkpath(dest);
        ASSERT_EQ(Export(c.ticked).MessageKey, "EXPORT_SUCC");
        QMap<QString, QByteArray> expected = Exportable();
        for (const QString& part : c.absent) {
            for (const QString& path : Part(data.DataFolder, part).keys())
                expected.remove(path);
        }
        EXPECT_EQ(Tree(korb), expected);
        // The data folder and its other contents are always there.
        EXPECT_TRUE(QFileInfo(korb + "/data/zips/folder.zip").isFile());
    }
}

TEST_F(DataExportTest, AnEarlierExportKeepsItsOwnFilesUnlessTheirSetIsUnticked) {
    // oldLogStays tells whether a log left by an earlier export is kept.
    const struct {
        const char* name;
        QStringList ticked;
        bool oldLogStays;
    } cases[] = {{"logs ticked", AllRows(), true}, {"logs unticked", {"Macros"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dest).removeRecursively();
        // Leftovers of an earlier export: a log, a queue file and a marker (the last two never
        // exported), plus a file that no data set covers.
        WriteFile(korb + "/logs/199901.log", "an older month");
        WriteFile(korb + "/data/queues.dll", "queued before");
        WriteFile(korb + "/" + QFileInfo(data.MarkerFile).fileName(), "");
        WriteFile(korb + "/data/notes.txt", "kept");
        ASSERT_EQ(Export(c.ticked).MessageKey, "EXPORT_SUCC");
        // With logs ticked the old month stays beside the new ones; with logs unticked the whole
        // logs folder is removed.
        EXPECT_EQ(QFileInfo::exists(korb + "/logs/199901.log"), c.oldLogStays);
        EXPECT_EQ(QFileInfo::exists(korb + "/logs"), c.oldLogStays);
        // The queue file and the marker are removed whatever is ticked.
        EXPECT_FALSE(QFileInfo::exists(korb + "/data/queues.dll"));
        EXPECT_FALSE(QFileInfo::exists(korb + "/" + QFileInfo(data.MarkerFile).fileName()));
        // A file that no set covers stays as it was.
        EXPECT_EQ(Read(korb + "/data/notes.txt"), "kept");
    }
}

TEST_F(DataExportTest, AnExportInAnotherLetterCaseIsReusedNotDoubled) {
    // A lowercase folder already present is found by ExistingExport and reused, instead of a
    // KorbData being made beside it.
    QDir().mkpath(dest + "/korbdata");
    EXPECT_EQ(DataExport::ExistingExport(dest), dest + "/korbdata");
    ASSERT_EQ(Export(AllRows()).MessageKey, "EXPORT_SUCC");
    EXPECT_EQ(QDir(dest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"korbdata"});
    EXPECT_EQ(Tree(dest + "/korbdata"), Exportable());
}

TEST_F(DataExportTest, ChecksStopBeforeAnythingIsWritten) {
    // A link to the data folder reaches a destination inside it by another path.
    const QString linkToData = NewFolder("links") + "/to-data";
    ASSERT_TRUE(QFile::link(data.DataFolder, linkToData));
    // key is what Check returns, and empty means accepted. Ticking only All Data counts as ticking
    // no data set.
    const struct {
        QString destination;
        QStringList ticked;
        const char* key;
    } cases[] = {
        {"", AllRows(), "SELECT_PATH"},
        {dest, {}, "NEED_DATA"},
        {dest, {"All Data"}, "NEED_DATA"},
        {data.DataFolder, AllRows(), "EXPORT_IN_DATA"},
        {data.psLogsPath + "/new", AllRows(), "EXPORT_IN_DATA"},
        {linkToData + "/data", AllRows(), "EXPORT_IN_DATA"},
        {dest, {"Macros"}, ""},
    };
    const QMap<QString, QByteArray> before = Tree(data.DataFolder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination.toStdString());
        EXPECT_EQ(DataExport(data).Check(c.destination, c.ticked), c.key);
        // Run is tried only on refused cases and must refuse with the same key. The accepted case
        // is never run, so korb is never made.
        if (*c.key) {
            EXPECT_EQ(DataExport(data).Run(c.destination, c.ticked).MessageKey, c.key);
        }
    }
    EXPECT_EQ(Tree(data.DataFolder), before);
    EXPECT_FALSE(QFileInfo::exists(korb));
}

TEST_F(DataExportTest, ARefusedWriteIsReportedAndTheOtherSetsStillGo) {
    // A plain file named data blocks the data folder, so that set fails while the other sets still
    // copy.
    WriteFile(korb + "/data", "a file where the data folder must go");
    const TransferResult result = Export(AllRows());
    EXPECT_EQ(result.MessageKey, "EXPORT_FAILED");
    ASSERT_FALSE(result.Failed.isEmpty());
    // The blocked path is the first failure reported.
    EXPECT_EQ(result.Failed.first(), korb + "/data");
    // The fixture's two month logs still arrive after the earlier failure.
    EXPECT_EQ(Part(korb, "logs").keys(), (QStringList{"logs/202611.log", "logs/202612.log"}));
}

TEST_F(DataExportTest, LinksAreNeitherCopiedNorFollowedButNamed) {
    const QString outside = NewFolder("outside-data");
    WriteFile(outside + "/secret.txt", "not mine to copy");
    WriteFile(outside + "/folder/inner.txt", "nor this");
    const QString fileLink = data.psTemplatesPath + "/head_Evil.dll";
    const QString folderLink = data.psTemplatesPath + "/evil";
    // Links to a file and to a folder outside the data folder sit among the templates.
    ASSERT_TRUE(QFile::link(outside + "/secret.txt", fileLink));
    ASSERT_TRUE(QFile::link(outside + "/folder", folderLink));

    const TransferResult result = Export(AllRows());
    EXPECT_EQ(result.MessageKey, "EXPORT_FAILED");
    // Each link is reported as failed, the folder link first.
    EXPECT_EQ(result.Failed, (QStringList{folderLink, fileLink}));
    EXPECT_EQ(Tree(korb), Exportable());
    EXPECT_FALSE(QFileInfo(korb + "/data/templates/head_Evil.dll").isSymLink());
    EXPECT_FALSE(QFileInfo::exists(korb + "/data/templates/evil"));
    EXPECT_EQ(Read(outside + "/secret.txt"), "not mine to copy");
}

TEST_F(DataExportTest, NothingIsWrittenOrDeletedThroughALinkInTheDestination) {
    const QString outside = NewFolder("elsewhere");
    WriteFile(outside + "/keep.log", "outside");
    QDir().mkpath(korb);
    // The destination's logs entry is a link to a folder outside it.
    ASSERT_TRUE(QFile::link(outside, korb + "/logs"));
    // With logs unticked, clearing the logs entry removes the link itself and leaves the outside
    // file alone.
    const TransferResult unticked = Export({"Macros"});
    EXPECT_EQ(unticked.MessageKey, "EXPORT_SUCC");
    EXPECT_FALSE(QFileInfo::exists(korb + "/logs")); // the link went, not what it points at
    EXPECT_EQ(Read(outside + "/keep.log"), "outside");

    ASSERT_TRUE(QFile::link(outside, korb + "/logs"));
    // With logs ticked, the link is reported as failed and nothing is written into the folder it
    // points to.
    const TransferResult ticked = Export(AllRows());
    EXPECT_EQ(ticked.MessageKey, "EXPORT_FAILED");
    EXPECT_EQ(ticked.Failed, QStringList{korb + "/logs"});
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{"keep.log"});
}

} // namespace
