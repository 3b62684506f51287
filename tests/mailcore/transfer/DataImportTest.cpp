#include "mailcore/transfer/DataImport.h"

#include "foundation/LineFile.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/PasswordField.h"
#include "mailcore/services/TemplateReader.h"
#include "mailcore/transfer/DataExport.h"
#include "mailcore/transfer/DataSets.h"
#include "mailcore/transfer/LogsImport.h"
#include "platform/charset/Ansi.h"
#include "platform/ini/IniFile.h"

#include "../../foundation/FileSizeLimit.h"
#include "DataFolderFixture.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <functional>
#include <sys/stat.h>
#include <thread>

using Mailcore::DataExport;
using Mailcore::DataImport;
using Mailcore::TransferResult;

namespace {

QStringList AllRows() {
    QStringList captions;
    for (const Mailcore::DataSet& set : Mailcore::DataSets::Rows())
        captions << set.Caption;
    return captions;
}

// An export of the fixture's data folder, then local changes to import over.
class DataImportTest : public DataFolderFixture {
protected:
    void SetUp() override {
        DataFolderFixture::SetUp();
        ASSERT_EQ(DataExport(data).Run(source, AllRows()).MessageKey, "EXPORT_SUCC");
    }
    TransferResult Import(const QStringList& ticked) const {
        return DataImport(data).Run(DataImport::Source::Export, source, ticked);
    }
    QStringList HiddenFiles() const {
        QStringList hidden;
        for (const QString& folder : {data.DataPath, data.psTemplatesPath, data.psLogsPath})
            hidden << QDir(folder).entryList({".corvimo-tmp-*"}, QDir::Files | QDir::Hidden);
        return hidden;
    }

    QString source = NewFolder("source");
    QString korb = source + "/KorbData";
};

// The export was made before "Delta" was saved here, "Weekly" edited and "Grüße an alle"
// deleted. Afterwards every template with files here is listed: local names first, then the
// imported ones, then those an earlier import left unlisted. A name the export spells in another
// letter case replaces the local template of that name, under the local spelling.
TEST_F(DataImportTest, TemplatesMergeIntoTheListByName) {
    const QString t = data.psTemplatesPath + u'/';
    const QString k = korb + "/data/templates/";
    for (const char* kind : {"head_", "content_", "sche_"}) {
        QFile::remove(t + kind + QStringLiteral("Grüße an alle.dll"));
        ASSERT_TRUE(QFile::rename(k + kind + "Weekly.dll", k + kind + "WEEKLY.dll"));
    }
    Write(korb + "/data/templates/templates.dll",
          QStringLiteral("WEEKLY\r\nGrüße an alle\r\n").toUtf8());
    Write(data.psTemplatesFile, "Delta\r\nWeekly\r\n");
    WriteFile(t + "head_Delta.dll", "[Head]\r\nTo=delta@example.org\r\n");
    WriteFile(t + "sche_Delta.dll", "Daily     09:00\r\n");
    WriteFile(t + "content_Weekly.dll", "edited here");
    WriteFile(t + "head_Orphan.dll", "[Head]\r\n");
    WriteFile(t + "sche_Lone.dll", "Daily     10:00\r\n");

    ASSERT_EQ(Import({"Templates (Includes Schedule)"}).MessageKey, "IMPORT_SUCC");
    EXPECT_EQ(Read(data.psTemplatesFile),
              QStringLiteral("Delta\r\nWeekly\r\nGrüße an alle\r\nOrphan\r\nLone\r\n").toUtf8());
    EXPECT_EQ(Read(t + "sche_Delta.dll"), "Daily     09:00\r\n");
    EXPECT_EQ(Read(t + "content_Weekly.dll"), Read(k + "content_WEEKLY.dll"));
    EXPECT_EQ(Read(t + QStringLiteral("head_Grüße an alle.dll")),
              Read(k + QStringLiteral("head_Grüße an alle.dll")));
    EXPECT_FALSE(QFileInfo::exists(t + "head_WEEKLY.dll"));
    EXPECT_TRUE(HiddenFiles().isEmpty()) << HiddenFiles().join(' ').toStdString();
}

// Each month's imported log is merged into the local one: every line logged here since the
// export stays, and what both hold stands once.
TEST_F(DataImportTest, LogsMergeMonthByMonth) {
    WriteFile(data.psLogsPath + "/202610.log", "October, only here");
    WriteFile(data.psLogsPath + "/202612.log", "December\r\nDecember, written since\r\n");
    QFile::remove(data.psLogsPath + "/202611.log");
    ASSERT_EQ(Import({"Sending Logs"}).MessageKey, "IMPORT_SUCC");
    EXPECT_EQ(Read(data.psLogsPath + "/202610.log"), "October, only here");
    EXPECT_EQ(Read(data.psLogsPath + "/202612.log"), "December\r\nDecember, written since\r\n");
    EXPECT_EQ(Read(data.psLogsPath + "/202611.log"), "November\r\n");
    ASSERT_EQ(Import({"Sending Logs"}).MessageKey, "IMPORT_SUCC");
    EXPECT_EQ(Read(data.psLogsPath + "/202612.log"), "December\r\nDecember, written since\r\n");
}

// Logs merge by their blocks: a separator line and what follows it.
TEST(LogsMerge, BlocksHereStayAndImportedOnesComeInOnce) {
    const QString d(75, u'-');
    const auto block = [&](const char* name) {
        return QStringList{d, QStringLiteral("Begin: %1").arg(name), "SENT_SUCC", "End: x"};
    };
    const QStringList a = block("a"), b = block("b"), c = block("c"), e = block("e");
    const struct {
        const char* what;
        QStringList local, imported, merged;
    } cases[] = {
        {"export older than the log here", a + b + c, a + b, a + b + c},
        {"nothing here yet", {}, a + b, a + b},
        {"nothing in common: the export's first", c, a + b, a + b + c},
        {"new blocks on both sides", a + c, a + b, a + b + c},
        {"the same lines in another block are no block here", a + QStringList{"Error: x"},
         QStringList{"Error: x"} + b, QStringList{"Error: x"} + b + a + QStringList{"Error: x"}},
        {"a block imported twice stands once", a + e, a + a + e, a + e},
        {"the export caught a block half written", a + b, a + b.mid(0, 2), a + b},
        {"lines logged since after the last block", a + QStringList{"Error: x"}, a,
         a + QStringList{"Error: x"}},
        {"the export holds more of a block than here", a + b.mid(0, 2), a + b, a + b},
        {"a run stopped after its separator is a block of its own", QStringList{d} + a, a + b,
         QStringList{d} + a + b},
        {"a stopped run's separator in both stands once", a + QStringList{d} + b,
         a + QStringList{d} + b, a + QStringList{d} + b},
        {"an imported stopped run comes in", a + b, a + QStringList{d} + b, a + QStringList{d} + b},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mailcore::LogsImport::Merged(c.local, c.imported), c.merged) << c.what;
}

// Signatures merge by name: the local ones stay, an imported one replaces the local one of its
// name with its text or link, and a text the imported list does not name is left out.
TEST_F(DataImportTest, SignaturesMergeByName) {
    const QString s = data.psSignsPath + u'/';
    const QString k = korb + "/data/signs/";
    Write(data.psSignsFile, "Plain\t\r\nLinked\t\r\nthree\t\r\n");
    WriteFile(s + "sign_Linked.dll", "a text made here");
    WriteFile(s + "sign_three.dll", "made after the export");
    WriteFile(s + "sign_Plain.dll", "edited here");
    WriteFile(k + "sign_Stray.dll", "listed nowhere");
    WriteFile(s + "sign_Stray.dll", "mine");
    ASSERT_EQ(Import({"Signatures"}).MessageKey, "IMPORT_SUCC");
    const QString linked = QString::fromUtf8(Read(k + "signs.dll")).split("\r\n").value(1);
    EXPECT_EQ(Read(data.psSignsFile), ("Plain\t\r\n" + linked + "\r\nthree\t\r\n").toUtf8());
    EXPECT_EQ(Read(s + "sign_Plain.dll"), "Best regards\r\nAnn");
    EXPECT_EQ(Read(s + "sign_three.dll"), "made after the export");
    EXPECT_FALSE(QFileInfo::exists(s + "sign_Linked.dll"));
    EXPECT_EQ(Read(s + "sign_Stray.dll"), "mine");
}

// An imported template replaces the local one of its name whole: a schedule made here since the
// export goes when the export's copy has none; the folder's record of its own conversions stays.
TEST_F(DataImportTest, AnImportedTemplateReplacesTheLocalOneWhole) {
    const QString t = data.psTemplatesPath + u'/';
    const QString k = korb + "/data/templates/";
    ASSERT_TRUE(QFile::remove(k + "sche_Weekly.dll"));
    ASSERT_TRUE(QFile::remove(k + "content_Weekly.dll"));
    WriteFile(k + "upgrades.dll", "UpgradedV50\t/DONE\r\n");
    WriteFile(t + "upgrades.dll", "mine\r\n");
    ASSERT_EQ(Import({"Templates (Includes Schedule)"}).MessageKey, "IMPORT_SUCC");
    EXPECT_FALSE(QFileInfo::exists(t + "sche_Weekly.dll"));
    EXPECT_FALSE(QFileInfo::exists(t + "content_Weekly.dll"));
    EXPECT_EQ(Read(t + "head_Weekly.dll"), Read(k + "head_Weekly.dll"));
    EXPECT_TRUE(QFileInfo::exists(t + QStringLiteral("sche_Grüße an alle.dll")));
    EXPECT_EQ(Read(t + "upgrades.dll"), "mine\r\n");
}

// An id names one template: a head that comes in with the id of another template here (an
// export taken before a rename, brought back) gets a new one; one that replaces a local template
// of its name is that template and keeps its id, so a run of it goes on.
TEST_F(DataImportTest, AnImportedHeadNeverCarriesTheIdOfAnotherTemplate) {
    const QString t = data.psTemplatesPath + u'/';
    const QString k = korb + "/data/templates/";
    const auto head = [](const char* id) -> QByteArray {
        return QByteArray("[Head]\r\nTo=a@example.org\r\n") +
               (id ? QByteArray("Id=") + id + "\r\n" : QByteArray());
    };
    const auto idOf = [&](const QString& name) {
        return Platform::IniFile::Read(t + "head_" + name + ".dll", "Head", "Id");
    };
    const struct {
        const char* what;
        const char* exported; // the export's id of "T"; nullptr: none
        const char* local;    // the local "T"'s id; nullptr: no local "T"
        const char* expected; // nullptr: a new id
    } cases[] = {
        {"renamed here since the export", "X", nullptr, nullptr},
        {"the same template", "X", "X", "X"},
        {"exported before it had an id", nullptr, "X", "X"},
        {"another id replaces the local one", "Y", "X", "X"},
        {"an id nobody here carries", "Y", nullptr, "Y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : {"T", "Told"})
            for (const char* prefix : {"head_", "content_"})
                QFile::remove(t + prefix + name + ".dll");
        WriteFile(t + "head_Told.dll", head("X"));
        WriteFile(t + "content_Told.dll", "body");
        if (c.local)
            WriteFile(t + "head_T.dll", head(c.local));
        WriteFile(k + "head_T.dll", head(c.exported));
        WriteFile(k + "content_T.dll", "body");
        ASSERT_EQ(Import({"Templates (Includes Schedule)"}).MessageKey, "IMPORT_SUCC");
        EXPECT_EQ(idOf("Told"), "X");
        if (c.expected) {
            EXPECT_EQ(idOf("T"), c.expected);
        } else {
            EXPECT_FALSE(idOf("T").isEmpty());
            EXPECT_NE(idOf("T"), "X");
        }
        EXPECT_EQ(Platform::IniFile::Read(t + "head_T.dll", "Head", "To"), "a@example.org");
    }
}

TEST_F(DataImportTest, ASetTheSourceLacksStaysAsItWas) {
    QFile::remove(korb + "/data/senders.dll");
    QDir(korb + "/data/signs").removeRecursively();
    Write(data.psSendersFile, "Local\tlocal@example.org\t\r\n");
    Write(data.psMacrosFile, "changed here\r\n");
    const QMap<QString, QByteArray> signs = Part(data.DataFolder, "data/signs");
    EXPECT_EQ(Import(AllRows()).MessageKey, "IMPORT_SUCC");
    EXPECT_EQ(Read(data.psSendersFile), "Local\tlocal@example.org\t\r\n");
    EXPECT_EQ(Part(data.DataFolder, "data/signs"), signs);
    EXPECT_EQ(Read(data.psMacrosFile), Read(korb + "/data/macros.dll"));
}

TEST_F(DataImportTest, ARefusedCopyKeepsTheOldFileAndIsReported) {
    const QByteArray old = Read(data.psSMTPFile);
    Write(korb + "/data/smtp.dll", QByteArray(256 * 1024, 'x'));
    TransferResult result;
    {
        const FileSizeLimit full(64 * 1024);
        result = Import({"SMTP Accounts", "Input Prompt"});
    }
    EXPECT_EQ(result.MessageKey, "IMPORT_FAILED");
    EXPECT_EQ(result.Failed, QStringList{data.psSMTPFile});
    EXPECT_EQ(Read(data.psSMTPFile), old);
    EXPECT_EQ(Read(data.psPromptsFile), Read(korb + "/data/prompts.dll"));
    EXPECT_TRUE(HiddenFiles().isEmpty()) << HiddenFiles().join(' ').toStdString();
}

TEST_F(DataImportTest, LinksInTheSourceAreNotFollowed) {
    const QString outside = NewFolder("private");
    WriteFile(outside + "/202001.log", "someone else's log");
    ASSERT_TRUE(QFile::link(outside + "/202001.log", korb + "/logs/202001.log"));
    QFile::remove(korb + "/data/prompts.dll");
    ASSERT_TRUE(QFile::link(outside + "/202001.log", korb + "/data/prompts.dll"));
    const QByteArray prompts = Read(data.psPromptsFile);
    const TransferResult result = Import({"Sending Logs", "Input Prompt"});
    EXPECT_EQ(result.MessageKey, "IMPORT_FAILED");
    EXPECT_EQ(result.Failed, (QStringList{korb + "/data/prompts.dll", korb + "/logs/202001.log"}));
    EXPECT_FALSE(QFileInfo::exists(data.psLogsPath + "/202001.log"));
    EXPECT_EQ(Read(data.psPromptsFile), prompts);
}

TEST_F(DataImportTest, CraftedTemplateNamesReachNothingOutsideTheFolder) {
    const QByteArray crafted = "../x\r\na/b\r\nt\tab\r\nWeekly\r\n";
    Write(korb + "/data/templates/templates.dll", crafted);
    WriteFile(data.DataPath + "/head_x.dll", "[Head]\r\nTo=outside@example.org\r\n");
    WriteFile(data.psTemplatesPath + "/head_a/b.dll", "[Head]\r\nTo=inner@example.org\r\n");
    const QMap<QString, QByteArray> before = Tree(data.DataFolder);
    const QByteArray list = Read(data.psTemplatesFile);
    ASSERT_EQ(Import({"Templates (Includes Schedule)"}).MessageKey, "IMPORT_SUCC");
    EXPECT_EQ(Read(data.psTemplatesFile), list); // no crafted name has files here
    const Mailcore::TemplateReader reader(data.psTemplatesPath);
    for (const QString& name : {QString("../x"), QString("a/b"), QString("t\tab")})
        EXPECT_FALSE(reader.Read(name).Exists) << name.toStdString();
    EXPECT_TRUE(reader.Read("Weekly").Exists);
    EXPECT_EQ(Read(data.DataPath + "/head_x.dll"), before.value("data/head_x.dll"));
    EXPECT_EQ(Read(data.psTemplatesPath + "/head_a/b.dll"),
              before.value("data/templates/head_a/b.dll"));
}

TEST_F(DataImportTest, AnExportGoneSinceItWasChosenIsNoSuccess) {
    QDir(korb).removeRecursively();
    const QMap<QString, QByteArray> before = Tree(data.DataFolder);
    const TransferResult result = Import(AllRows());
    EXPECT_EQ(result.MessageKey, "IMPORT_FAILED");
    EXPECT_EQ(result.Failed, QStringList{korb});
    EXPECT_EQ(Tree(data.DataFolder), before);
}

// A pipe, a device or a file above the size its kind may have (sparse, so it takes no disk) in
// the source is refused at once, named with the reason; the rest of the import goes on and the
// data it would have changed stay as they were.
TEST_F(DataImportTest, AFileThatIsNoRegularFileOrTooLargeIsRefusedByName) {
    const auto sparse = [](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(file.resize(qint64(2) << 30));
    };
    const auto fifo = [](const QString& path) {
        QFile::remove(path);
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    };
    const auto folder = [](const QString& path) {
        QFile::remove(path);
        ASSERT_TRUE(QDir().mkpath(path + "/inside"));
    };
    const struct {
        const char* relative;
        std::function<void(const QString&)> plant;
        const char* row;
    } cases[] = {
        {"logs/202612.log", sparse, "Sending Logs"},
        {"data/signs/signs.dll", sparse, "Signatures"},
        {"data/templates/templates.dll", sparse, "Templates (Includes Schedule)"},
        {"data/templates/head_Weekly.dll", fifo, "Templates (Includes Schedule)"},
        {"data/templates/head_Weekly.dll", folder, "Templates (Includes Schedule)"},
        {"data/templates/upgrades.dll", fifo, "Templates (Includes Schedule)"},
        {"data/templates/upgrades.dll", sparse, "Templates (Includes Schedule)"},
        {"data/signs/sign_Plain.dll", fifo, "Signatures"},
        {"logs/202611.log", fifo, "Sending Logs"},
        {"data/macros.dll", fifo, "Macros"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        const QString planted = korb + u'/' + QLatin1String(c.relative);
        const QString target = data.DataFolder + u'/' + QLatin1String(c.relative);
        const QByteArray saved = Read(planted);
        c.plant(planted);
        const QByteArray local = Read(target);
        Write(data.psPromptsFile, "changed here\r\n");
        const TransferResult result = Import({c.row, "Input Prompt"});
        EXPECT_EQ(result.MessageKey, "IMPORT_FAILED");
        ASSERT_EQ(result.Failed.size(), 1) << result.Failed.join('\n').toStdString();
        EXPECT_TRUE(result.Failed[0].contains("'" + planted + "'") &&
                    result.Failed[0].contains("refused"))
            << result.Failed[0].toStdString();
        EXPECT_EQ(Read(target), local);
        EXPECT_EQ(Read(data.psPromptsFile), Read(korb + "/data/prompts.dll"));
        QFileInfo(planted).isDir() ? QDir(planted).removeRecursively() : QFile::remove(planted);
        WriteFile(planted, saved);
    }
}

// An export whose options do not say its heads were converted leaves that to its record: one
// that cannot be read keeps the templates out, named, rather than have them converted twice.
TEST_F(DataImportTest, ARecordOfConversionsThatCannotBeReadKeepsTheTemplatesOut) {
    Write(korb + "/data/options.dll", "[Other]\r\nStartup=Last\r\n");
    const QString record = korb + "/data/templates/upgrades.dll";
    ASSERT_EQ(::mkfifo(QFile::encodeName(record).constData(), 0600), 0);
    WriteFile(korb + "/data/templates/content_Weekly.dll", "imported");
    const QMap<QString, QByteArray> before = Part(data.DataFolder, "data/templates");
    const TransferResult result = Import({"Templates (Includes Schedule)"});
    EXPECT_EQ(result.MessageKey, "IMPORT_FAILED");
    ASSERT_EQ(result.Failed.size(), 1);
    EXPECT_TRUE(result.Failed[0].contains("'" + record + "'")) << result.Failed[0].toStdString();
    EXPECT_EQ(Part(data.DataFolder, "data/templates"), before);
}

// A reader of the template (as the scheduler and the window read one, under the folder's lock)
// while imports of two versions of it alternate sees one version whole: its recipients, subject
// and body agree.
TEST_F(DataImportTest, AReaderNeverSeesAMixOfTwoImportedVersions) {
    const QString k = korb + "/data/templates/";
    const QString other = NewFolder("other");
    ASSERT_TRUE(QDir().mkpath(other + "/KorbData/data/templates"));
    const QString o = other + "/KorbData/data/templates/";
    const auto version = [](const QString& folder, const char* tag) {
        WriteFile(
            folder + "head_Weekly.dll",
            QStringLiteral("[Head]\r\nTo=%1@example.org\r\nSubject=%1\r\n").arg(tag).toUtf8());
        WriteFile(folder + "content_Weekly.dll", QByteArray("body ") + tag);
        Write(folder + "templates.dll", "Weekly\r\n");
    };
    version(k, "a");
    version(o, "b");
    const auto import = [&](const QString& from) {
        EXPECT_EQ(DataImport(data)
                      .Run(DataImport::Source::Export, from, {"Templates (Includes Schedule)"})
                      .MessageKey,
                  "IMPORT_SUCC");
    };
    import(source);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, mixed{0};
    std::thread reader([&] {
        const Mailcore::TemplateReader templates(data.psTemplatesPath);
        while (!done) {
            const Mailcore::TemplateData read = templates.Read("Weekly");
            const QString tag = read.To.section(u'@', 0, 0);
            if (read.Content != "body " + tag)
                ++mixed;
            ++reads;
        }
    });
    for (int i = 0; i < 40; ++i)
        import(i % 2 ? source : other);
    done = true;
    reader.join();
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
    EXPECT_GT(reads, 0);
}

TEST(DataImportCheck, NeedsAPathAndARealRow) {
    EXPECT_EQ(DataImport::Check("", {"Macros"}), "SELECT_PATH");
    EXPECT_EQ(DataImport::Check("/x", {}), "NEED_DATA");
    EXPECT_EQ(DataImport::Check("/x", {"All Data"}), "NEED_DATA");
    EXPECT_EQ(DataImport::Check("/x", {"All Data", "Macros"}), "");
}

// Export everything, import it into a fresh data folder: every set arrives byte for byte, and
// the passwords read in clear only for the same user.
TEST_F(DataImportTest, RoundTripIntoAFreshDataFolder) {
    const Mailcore::DataPaths original = data;
    qputenv("XDG_DATA_HOME", (DataHome() + "-fresh").toLocal8Bit());
    ASSERT_TRUE(Mailcore::DataFolders::InitDataFolders());
    data = Mailcore::DataFolders::Paths();
    ASSERT_NE(data.DataFolder, original.DataFolder);
    ASSERT_EQ(Import(AllRows()).MessageKey, "IMPORT_SUCC");
    // The lock file a writer makes in a folder is no data.
    const auto withoutLocks = [](QMap<QString, QByteArray> files) {
        files.removeIf([](const auto& file) { return file.key().endsWith("/.corvimo.lock"); });
        return files;
    };
    for (const Mailcore::DataSet& set : Mailcore::DataSets::Rows()) {
        if (!set.RelativePath.isEmpty()) {
            EXPECT_EQ(withoutLocks(Part(data.DataFolder, set.RelativePath)),
                      withoutLocks(Part(original.DataFolder, set.RelativePath)))
                << set.Caption.toStdString();
        }
    }
    const QString account = QString::fromUtf8(Read(data.psSMTPFile)).split("\r\n").first();
    const QString proxy = QString::fromUtf8(Read(data.psProxyFile)).split("\r\n").first();
    const QString accountField = account.split('\t').value(5);
    const QString proxyField = proxy.split('\t').value(5);
    EXPECT_EQ(Mailcore::PasswordField::Read(accountField), AccountPassword);
    EXPECT_EQ(Mailcore::PasswordField::Read(proxyField), ProxyPassword);
    EXPECT_FALSE(account.contains(AccountPassword));

    // Another user: the protected passwords cannot be read, and nothing breaks.
    qputenv("XDG_CONFIG_HOME", (ConfigHome() + "-other").toLocal8Bit());
    EXPECT_NE(Mailcore::PasswordField::Read(accountField), AccountPassword);
    EXPECT_NE(Mailcore::PasswordField::Read(proxyField), ProxyPassword);
}

} // namespace

// The forms in which an older version or an editor may have left a file: its line ends, and a
// byte-order mark before the first line.
struct FileForm {
    const char* name;
    const char* lineEnd;
    bool bom;

    QByteArray Apply(const QStringList& lines) const {
        QByteArray bytes = bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
        for (const QString& line : lines)
            bytes += line.toUtf8() + lineEnd;
        return bytes;
    }
};

constexpr FileForm Forms[] = {{"CR LF", "\r\n", false},
                              {"LF", "\n", false},
                              {"lone CR", "\r", false},
                              {"mark, CR LF", "\r\n", true},
                              {"mark, lone CR", "\r", true}};

// An export whose records still hold clear passwords (an older version's), in every form: they
// arrive sealed, the options file's defaults name the sealed records, and the clear text is in
// no file.
TEST_F(DataImportTest, ClearPasswordsArriveSealedAndDefaultsFollow) {
    const auto account = [](const QString& user) {
        return QStringList{"mail.example",    "25", "N", "Y",     user, "clear-pw-" + user, "Ann",
                           "ann@example.org", "",   "",  "/SAEND"}
            .join(u'\t');
    };
    const QString proxy =
        QStringList{"Socks5", "proxy.example", "1080", "Y", "pu", "clear-proxy-7", "/PSEND"}.join(
            u'\t');
    for (const FileForm& form : Forms) {
        SCOPED_TRACE(form.name);
        WriteFile(korb + "/data/smtp.dll", form.Apply({account("ann"), account("bob")}));
        WriteFile(korb + "/data/proxy.dll", form.Apply({proxy}));
        WriteFile(korb + "/data/options.dll",
                  form.Apply({"[SMTP Account]", "Default=" + account("bob"), "[Proxy Server]",
                              "Use=False", "Default=" + proxy}));
        ASSERT_EQ(Import(AllRows()).MessageKey, "IMPORT_SUCC");
        const QString text = Platform::Ansi::Decode(Read(data.psSMTPFile));
        const QStringList accounts = Fundal::LineFile::Split(text);
        const QStringList proxies =
            Fundal::LineFile::Split(Platform::Ansi::Decode(Read(data.psProxyFile)));
        ASSERT_EQ(accounts.size(), 2);
        ASSERT_EQ(proxies.size(), 1);
        for (const auto& [line, password] : {std::pair{accounts[0], QString("clear-pw-ann")},
                                             {accounts[1], QString("clear-pw-bob")},
                                             {proxies[0], QString("clear-proxy-7")}}) {
            const QString field = line.section(u'\t', 5, 5);
            EXPECT_TRUE(field.startsWith(Mailcore::PasswordField::Prefix)) << field.toStdString();
            EXPECT_EQ(Mailcore::PasswordField::Read(field), password);
        }
        EXPECT_EQ(Mailcore::Options::ReadKey("SMTP Account", "Default"), accounts[1]);
        EXPECT_EQ(Mailcore::Options::ReadKey("Proxy Server", "Default"), proxies[0]);
        for (const QString& root : {data.DataFolder, ConfigHome()}) {
            const QMap<QString, QByteArray> files = Tree(root);
            for (auto it = files.begin(); it != files.end(); ++it)
                EXPECT_FALSE(it.value().contains("clear-")) << it.key().toStdString();
        }
    }
}
