/*
 * Tests how Options loads, repairs and fills in defaults for the options file, working on the real
 * data folders that StoreHome sets up. The fixture reads and writes single keys through APIFuns's
 * INI calls on the options file path. Store appends whole CR LF lines to a record file, so that a
 * Default key can name a line that really exists. Each test prepares the file, calls
 * LoadAtStartup, WriteDefaultOptions or LoadOptions, and then checks the slot arrays, the default
 * sender or the static Options::ReadKey.
 */
#include "StoreHome.h"

#include "foundation/APIFuns.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/RecordFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>

using Mailcore::DataFolders;
using Mailcore::Options;

namespace {

class OptionsTest : public StoreHome {
protected:
    // The base SetUp must run first so the folders live under this test's temporary home, and
    // InitDataFolders must succeed before Paths() can name the options file.
    void SetUp() override {
        StoreHome::SetUp();
        ASSERT_TRUE(DataFolders::InitDataFolders());
        file = DataFolders::Paths().psOptionsFile;
    }
    void Set(const char* section, const char* key, const QString& value) {
        // ASSERT_TRUE inside a void helper returns from this helper only, not from the calling
        // test.
        ASSERT_TRUE(api.WriteIni(file, QLatin1String(section), QLatin1String(key), value));
    }
    QString Get(const char* section, const char* key) const {
        return api.ReadIni(file, QLatin1String(section), QLatin1String(key));
    }
    // A default names a whole line of its record file.
    static void Store(const QString& recordFile, const QString& line) {
        QFile records(recordFile);
        ASSERT_TRUE(records.open(QIODevice::Append));
        // Each call appends, so repeated calls build the file line by line in order. toLatin1
        // turns any character outside Latin-1 into a question mark, so test lines keep to plain
        // characters.
        records.write((line + "\r\n").toLatin1());
    }

    Fundal::APIFuns api;
    QString file;
    // A fresh Options for each test, so every slot starts empty;
    // DefaultsLeaveTheDefaultRecordsAndPositionAlone relies on that before it calls LoadOptions.
    Options options;
};

// The nine psOtherOpt values that defaults give. Index 0 is the Startup key, index 1 the font name
// and index 8 the Del Folder flag, as the other tests read them.
const std::array<QString, 9> DefaultOther{"Last", "Courier New", "10", "utf-8", "Plain",
                                          "26",   "1",           "0",  "False"};

TEST_F(OptionsTest, EmptyFileGetsTheDefaultsAtStartup) {
    // Stale values show that loading overwrites slots that already hold text, not only empty ones.
    options.psSMTPOpt[0] = QStringLiteral("stale");
    options.pDefaultSender->EmailAddr(QStringLiteral("stale@x.y"));
    options.LoadAtStartup();
    EXPECT_EQ(options.psProxyOpt[0], "False");
    EXPECT_EQ(options.psProxyOpt[1], "");
    EXPECT_EQ(options.psSMTPOpt[0], "");
    EXPECT_EQ(options.psSignOpt[1], "True");
    EXPECT_EQ(options.psOtherOpt, DefaultOther);
    EXPECT_EQ(options.pDefaultSender->DispName(), "");
    EXPECT_EQ(options.pDefaultSender->EmailAddr(), "");
    // Defaults give no window geometry, so all four Position slots stay empty.
    EXPECT_EQ(options.psPosOpt, (std::array<QString, 4>{}));
}

// A "Use" that is "True" or "False", in any letter case, counts as a sound file.
TEST_F(OptionsTest, StartupRepairsTheFileOnlyWhenUseIsNotTrueOrFalse) {
    // loaded is the Proxy Use value expected after loading. When it is empty, the file was judged
    // unsound and rewritten with defaults, so Startup reverts from Max to Last and the default
    // font name appears.
    const struct {
        QString use;
        QString loaded; // empty: repaired
    } cases[] = {{"True", "True"},   {"False", "False"}, {"  True  ", "True"}, {"true", "True"},
                 {"FALSE", "False"}, {"", ""},           {"Yes", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.use.toStdString());
        // Truncating to zero gives each case an empty file, because the previous case's repair
        // wrote defaults into it.
        ASSERT_TRUE(QFile::resize(file, 0));
        Set("Proxy Server", "Use", c.use);
        Set("Other", "Startup", "Max");
        Set("Position", "Left", "120");
        options.LoadAtStartup();
        const bool repaired = c.loaded.isEmpty();
        EXPECT_EQ(options.psOtherOpt[0], repaired ? "Last" : "Max");
        EXPECT_EQ(options.psOtherOpt[1], repaired ? "Courier New" : "");
        EXPECT_EQ(options.psProxyOpt[0], repaired ? "False" : c.loaded);
        // Position survives whether or not the file is repaired, so a repair replaces preferences
        // but keeps the geometry.
        EXPECT_EQ(options.psPosOpt[0], "120");
    }
}

// A file edited by hand: names and True/False in any letter case, any line end, a byte-order
// mark, saved as UTF-16 ("Unicode") too. It loads as written, is not repaired, and each flag
// reads as the programs spell it.
TEST_F(OptionsTest, AHandWrittenFileLoadsAsWritten) {
    // Sections and keys use mixed letter case, and the lines end in CR LF, LF or CR alone, so a
    // single parse must handle all of these at once.
    const QByteArray text = "[proxy server]\r\nUSE=true\n[signature]\rautoadd=FALSE\r\n"
                            "[OTHER]\rdel folder=tRUE\nstartup=Max\r\nfont name=false\r\n";
    // Encodes the same text as UTF-16 with a byte-order mark in the given byte order; fromLatin1
    // is exact here because the text is plain ASCII.
    const auto utf16 = [&text](QStringEncoder::Encoding encoding) -> QByteArray {
        return QStringEncoder(encoding, QStringEncoder::Flag::WriteBom)(QString::fromLatin1(text));
    };
    for (const QByteArray& bytes :
         QList<QByteArray>{text, "\xEF\xBB\xBF" + text, utf16(QStringEncoder::Utf16LE),
                           utf16(QStringEncoder::Utf16BE)}) {
        // The first two bytes identify the case in a failure message: 5b for plain text, efbb for
        // the UTF-8 mark, fffe for UTF-16 LE and feff for UTF-16 BE.
        SCOPED_TRACE(bytes.left(2).toHex().toStdString());
        Write(file, bytes);
        options.LoadAtStartup();
        // The bytes are unchanged, so loading a sound file neither repairs it nor re-encodes it.
        EXPECT_EQ(Read(file), bytes);
        EXPECT_EQ(options.psProxyOpt[0], "True");
        EXPECT_EQ(options.psSignOpt[1], "False");
        EXPECT_EQ(options.psOtherOpt[8], "True");
        EXPECT_EQ(options.psOtherOpt[0], "Max");
        EXPECT_EQ(options.psOtherOpt[1], "false"); // a font name, not a flag
        // ReadKey matches section and key names regardless of case and returns flags spelled True
        // or False.
        EXPECT_EQ(Options::ReadKey("Proxy Server", "Use"), "True");
        EXPECT_EQ(Options::ReadKey("other", "DEL FOLDER"), "True");
        // The window's geometry written into it keeps every preference.
        Set("Position", "Left", "120");
        // Reloading after APIFuns wrote into a file in this encoding shows that the earlier values
        // still read correctly.
        options.LoadAtStartup();
        EXPECT_EQ(options.psPosOpt[0], "120");
        EXPECT_EQ(options.psOtherOpt[0], "Max");
        EXPECT_EQ(options.psSignOpt[1], "False");
    }
}

// Stored lines come first so that each Default key names an existing line; a Default naming a
// missing line would read as empty.
TEST_F(OptionsTest, DefaultsLeaveTheDefaultRecordsAndPositionAlone) {
    Store(DataFolders::Paths().psProxyFile, "Socks5\th\t1080\tN\t\t\t/PSEND");
    Store(DataFolders::Paths().psSMTPFile, "account line");
    Set("Proxy Server", "Default", "Socks5\th\t1080\tN\t\t\t/PSEND");
    Set("SMTP Account", "Default", "account line");
    Set("Sender", "Default.DispName", "Ann");
    Set("Sender", "Default.EmailAddr", "ann@x.y");
    Set("Signature", "Default", "Signature #0");
    Set("Position", "Width", "9000");
    Set("Other", "UpgradedV50", "Yes");
    // WriteDefaultOptions changes only the file. Keys already there, including the unknown
    // UpgradedV50, must come through unchanged.
    options.WriteDefaultOptions();
    EXPECT_EQ(options.psOtherOpt[0], "") << "the slots wait for LoadOptions";
    options.LoadOptions();
    EXPECT_EQ(options.psProxyOpt[1], "Socks5\th\t1080\tN\t\t\t/PSEND");
    EXPECT_EQ(options.psSMTPOpt[0], "account line");
    EXPECT_EQ(options.pDefaultSender->DispName(), "Ann");
    EXPECT_EQ(options.pDefaultSender->EmailAddr(), "ann@x.y");
    EXPECT_EQ(options.psSignOpt, (std::array<QString, 2>{"Signature #0", "True"}));
    EXPECT_EQ(options.psPosOpt[2], "9000");
    // Other held only UpgradedV50, so every psOtherOpt value here comes from the defaults.
    EXPECT_EQ(options.psOtherOpt, DefaultOther);
    EXPECT_EQ(Get("Other", "UpgradedV50"), "Yes");
}

// The account service names the section "SMTP account"; the loader reads "SMTP Account".
TEST_F(OptionsTest, AccountSectionWrittenInOtherCaseIsOneSection) {
    Store(DataFolders::Paths().psSMTPFile, "old line");
    Set("SMTP Account", "Default", "old line");
    Set("Other", "Startup", "Sys");
    Mailcore::SMTPAccount account;
    account.Server = QStringLiteral("mail.example.org");
    account.EmailAddr = QStringLiteral("me@example.org");
    // ED edits the old record and makes the new line the default. An empty result would mean the
    // save stopped.
    const QString line = Mailcore::RecordFiles::SaveSMTPAccount("ED", {}, account, "old line");
    ASSERT_FALSE(line.isEmpty());
    options.LoadOptions();
    EXPECT_EQ(options.psSMTPOpt[0], line);
    EXPECT_EQ(Options::ReadKey("smtp ACCOUNT", "default"), line);
    // Lower-casing the whole file lets one count find the section however each writer spelled it.
    // Exactly one header and one default key show that both writers used a single section.
    const QString text = QString::fromLatin1(Read(file)).toLower();
    EXPECT_EQ(text.count(QStringLiteral("[smtp account]")), 1) << text.toStdString();
    // MultilineOption lets ^ match at the start of every line, so a Default key in any section is
    // counted.
    const QRegularExpression defaultKey(QStringLiteral("^default\\s*="),
                                        QRegularExpression::MultilineOption);
    EXPECT_EQ(text.count(defaultKey), 1) << text.toStdString();
}

// A crash between an "ED" edit's two writes leaves a default whose line is gone; it reads as
// no default, never as a record the file does not hold.
TEST_F(OptionsTest, DefaultNamingNoStoredLineReadsAsNone) {
    // Both record files hold a line; the cases then point each Default key at either a kept line
    // or a missing one.
    Store(DataFolders::Paths().psSMTPFile, "kept\tline");
    Store(DataFolders::Paths().psProxyFile, "Socks5\tkept");
    // read is what ReadKey returns. The second case shows that a default matches a stored line
    // regardless of letter case and is returned as written.
    const struct {
        const char* section;
        QString value;
        QString read;
    } cases[] = {{"SMTP Account", "kept\tline", "kept\tline"},
                 {"SMTP Account", "KEPT\tLINE", "KEPT\tLINE"},
                 {"SMTP Account", "gone\tline", ""},
                 {"Proxy Server", "Socks5\tkept", "Socks5\tkept"},
                 {"Proxy Server", "Socks5\tgone", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        Set(c.section, "Default", c.value);
        EXPECT_EQ(Options::ReadKey(QLatin1String(c.section), "Default"), c.read);
    }
    // The last case for each section named a missing line, so both slots load empty.
    options.LoadOptions();
    EXPECT_EQ(options.psSMTPOpt[0], "");
    EXPECT_EQ(options.psProxyOpt[1], "");
}

} // namespace
