/*
 * Tests importing an older installation folder into the current data folder through DataImport
 * with Source::OlderVersion. SetUp writes the older folder's Windows-style files (CR LF line ends,
 * Windows-1252 bytes) and saves the account and proxy files as they stood. Each test then imports
 * a list of ticked captions and checks what was appended, copied, converted or left alone. Added
 * compares a record file with those saved bytes, so tests that import more than once first write
 * the saved bytes back. Password checks read the stored field back through PasswordField::Read, so
 * they hold whatever protected form that field takes.
 */
#include "mailcore/transfer/DataImport.h"

#include "mailcore/data/PasswordField.h"
#include "mailcore/transfer/DataSets.h"

#include "DataFolderFixture.h"

#include <QDir>
#include <QFileInfo>

using Mailcore::DataImport;
using Mailcore::TransferResult;

namespace {

// Collects the caption of each set DataSets::Rows offers, so an import given this list ticks every
// data set at once.
QStringList AllRows() {
    QStringList captions;
    for (const Mailcore::DataSet& set : Mailcore::DataSets::Rows())
        captions << set.Caption;
    return captions;
}

// An older version's options file as Windows wrote it: Windows-1252, CR LF, its own letter case.
QByteArray OlderOptions(const QByteArray& address, const QByteArray& ssl) {
    // The account section carries a Windows-1252 password and display name, a receiver name with a
    // tab inside and an empty receiver address. The proxy section has Auth=False and an empty
    // password. Address and SSL are parameters so tests can vary them.
    return "[smtp ACCOUNT]\r\nAddress=" + address + "\r\nPort=25\r\nSSL=" + ssl +
           "\r\nAuth=True\r\nUser=hans\r\nPasswd=alt\x80pw\r\nDisp=Hans M\xfcller\r\n"
           "Email=hans@old.example\r\nReceiverDisp=Tab\there\r\nReceiverEmail=\r\n"
           "[proxy server]\r\nProtocol=Socks5\r\nAddress=proxy.old.example\r\nPort=1080\r\n"
           "Auth=False\r\nUser=\r\nPasswd=\r\n";
}

// An older installation folder: its data folder in a Windows copy's letter case.
class OlderVersionImportTest : public DataFolderFixture {
protected:
    void SetUp() override {
        DataFolderFixture::SetUp();
        // Paths use the Windows copy's letter case ("Data", "Templates"), so the import has to
        // find them as written.
        WriteFile(older + "/Data/options.dll", OlderOptions("mail.old.example", "True"));
        WriteFile(older + "/Data/Templates/templates.dll", "Old One\r\n");
        WriteFile(older + "/Data/Templates/head_Old One.dll",
                  "[Head]\r\nSMTP Account=hans@old.example\r\nSender=Hans\r\n"
                  "To=a@old.example\r\nSubject=Gr\xfc\xdf\x65\r\n");
        WriteFile(older + "/Data/prompts.dll", "a@old.example\r\n");
        WriteFile(older + "/Data/senders.dll", "Hans\thans@old.example\t\r\n");
        WriteFile(older + "/Data/signs/signs.dll", "Old\t\r\n");
        WriteFile(older + "/Data/signs/sign_Old.dll", "Gr\xfc\xdf\x65");
        // An older macros file whose entry must never reach the data folder's macros.
        WriteFile(older + "/Data/macros.dll", "{Old}\tnot taken\tOld\tU\r\n");
        // A month log that the data folder does not already hold, so the copy test can find it
        // beside the existing logs.
        WriteFile(older + "/Logs/200901.log", "January 2009\r\n");
        // These bytes are the baseline that Added compares against.
        accountsBefore = Read(data.psSMTPFile);
        proxiesBefore = Read(data.psProxyFile);
    }
    TransferResult Import(const QStringList& ticked) const {
        // Each call builds a fresh DataImport over the fixture's data paths.
        return DataImport(data).Run(DataImport::Source::OlderVersion, older, ticked);
    }
    // The lines appended to a record file since SetUp.
    static QStringList Added(const QString& file, const QByteArray& before) {
        const QByteArray now = Read(file);
        // If the old bytes are no longer a prefix, earlier records were rewritten rather than
        // appended. The marker line then makes the size checks fail and shows why.
        if (!now.startsWith(before))
            return {"<old lines changed>"};
        QString added = QString::fromUtf8(now.mid(before.size()));
        // Every appended record must end in CR LF; a last record without one is reported as a
        // marker.
        if (!added.isEmpty() && !added.endsWith("\r\n"))
            return {"<no line end>"};
        // Dropping the final CR LF before splitting avoids a trailing empty element: "x\r\ny\r\n"
        // gives {"x", "y"}, and nothing appended gives an empty list.
        added.chop(2);
        return added.isEmpty() ? QStringList() : added.split("\r\n");
    }

    QString older = NewFolder("Tavrel v3");
    QByteArray accountsBefore;
    QByteArray proxiesBefore;
};

TEST_F(OlderVersionImportTest, AccountAndProxyAreConvertedAndAppended) {
    ASSERT_EQ(Import({"SMTP Accounts", "Proxy Servers"}).MessageKey, "IMPORT_SUCC");
    const QStringList accounts = Added(data.psSMTPFile, accountsBefore);
    ASSERT_EQ(accounts.size(), 1) << accounts.join('|').toStdString();
    QStringList fields = accounts.first().split('\t');
    // An account record has 11 tab-separated fields ending in the /SAEND marker.
    ASSERT_EQ(fields.size(), 11);
    EXPECT_EQ(Mailcore::PasswordField::Read(fields[5]), QStringLiteral("alt€pw"));
    // The stored field must differ from the clear text yet read back as the euro-bearing password.
    // This shows the Windows-1252 byte was decoded before the password was protected.
    EXPECT_NE(fields[5], QStringLiteral("alt€pw"));
    // Masks the protected field, whose bytes are not pinned, so the rest can be compared whole.
    fields[5] = "*";
    // SSL and Auth "True" become "Y". The Windows-1252 name arrives as UTF-8, and the tab in the
    // receiver name becomes a space so it cannot split the record.
    EXPECT_EQ(fields, (QStringList{"mail.old.example", "25", "Y", "Y", "hans", "*",
                                   QStringLiteral("Hans Müller"), "hans@old.example", "Tab here",
                                   "", "/SAEND"}));
    // The proxy record: protocol, address, port, Auth "N", empty user and password, then /PSEND.
    EXPECT_EQ(Added(data.psProxyFile, proxiesBefore),
              QStringList{"Socks5\tproxy.old.example\t1080\tN\t\t\t/PSEND"});
}

// "True" in any letter case is on, as the older program read it; any other text is off.
TEST_F(OlderVersionImportTest, ServerAddressAndSecurityFollowTheOlderValues) {
    // Each case gives the number of account lines expected and, when one is added, its third
    // (security) field. The "abc" and empty addresses add no line, though the import still reports
    // success. "1" is not "True", so it gives "N".
    const struct {
        QByteArray address;
        QByteArray ssl;
        qsizetype lines;
        const char* security;
    } cases[] = {
        {"abc", "True", 0, ""},   {"mail", "True", 1, "Y"}, {"mail", "true", 1, "Y"},
        {"mail", "TRUE", 1, "Y"}, {"mail", "1", 1, "N"},    {"", "True", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString() + " " + c.ssl.toStdString());
        // Restores the account file so each case's Added sees only its own import.
        Write(data.psSMTPFile, accountsBefore);
        Write(older + "/Data/options.dll", OlderOptions(c.address, c.ssl));
        ASSERT_EQ(Import({"SMTP Accounts"}).MessageKey, "IMPORT_SUCC");
        const QStringList added = Added(data.psSMTPFile, accountsBefore);
        ASSERT_EQ(added.size(), c.lines);
        if (c.lines) {
            // value(2) yields an empty string instead of failing if the line has fewer fields.
            EXPECT_EQ(added.first().split('\t').value(2), c.security);
        }
    }
}

TEST_F(OlderVersionImportTest, ASecondImportAppendsAgainAfterALastLineWithoutEnd) {
    // The existing last record has no line end. The import must supply one before its own line, or
    // the two records would merge.
    Write(data.psProxyFile, "Socks5\tp\t1\tN\t\t\t/PSEND");
    ASSERT_EQ(Import({"Proxy Servers"}).MessageKey, "IMPORT_SUCC");
    ASSERT_EQ(Import({"Proxy Servers"}).MessageKey, "IMPORT_SUCC");
    const QString line = "Socks5\tproxy.old.example\t1080\tN\t\t\t/PSEND";
    // Importing the same proxy twice appends two identical lines; nothing is deduplicated.
    EXPECT_EQ(QString::fromUtf8(Read(data.psProxyFile)),
              "Socks5\tp\t1\tN\t\t\t/PSEND\r\n" + line + "\r\n" + line + "\r\n");
}

TEST_F(OlderVersionImportTest, OtherSetsAreCopiedUnchangedAndMacrosAreLeftAlone) {
    // Saved so the check can show the macros file stays byte for byte, although AllRows also ticks
    // macros.
    const QByteArray macros = Read(data.psMacrosFile);
    // Read before the import so the expected copy can be built from it.
    QByteArray options = Read(older + "/Data/options.dll");
    ASSERT_EQ(Import(AllRows()).MessageKey, "IMPORT_SUCC");
    EXPECT_EQ(Read(data.psMacrosFile), macros);
    // The options file as it was, but for its clear passwords.
    options.replace("Passwd=alt\x80pw\r\n", "").replace("Passwd=\r\n", "");
    // The copied options file is the older one minus both Passwd lines, one per section.
    EXPECT_EQ(Read(data.psOptionsFile), options);
    // The older template name is appended after the names the data folder already holds.
    EXPECT_EQ(Read(data.psTemplatesFile),
              QStringLiteral("Weekly\r\nGrüße an alle\r\nOld One\r\n").toUtf8());
    // Its head converted as the data folder's own were: a sender with an address, the subject
    // in the stored form.
    EXPECT_EQ(Read(data.psTemplatesPath + "/head_Old One.dll"),
              "[Head]\r\nSMTP Account=hans@old.example\r\nSender=Hans <hans@old.example>\r\n"
              "To=a@old.example\r\nSubject=" +
                  QStringLiteral("Grüße").toUtf8().toBase64() + "\r\n");
    // The import creates no upgrades.dll and keeps the data folder's own head_Weekly.
    EXPECT_FALSE(QFileInfo::exists(data.psTemplatesPath + "/upgrades.dll"));
    EXPECT_TRUE(QFileInfo::exists(data.psTemplatesPath + "/head_Weekly.dll"));
    EXPECT_EQ(Read(data.psPromptsFile), "a@old.example\r\n");
    EXPECT_EQ(Read(data.psSendersFile), "Hans\thans@old.example\t\r\n");
    // The signature keeps its Windows-1252 bytes, unlike the head's subject.
    EXPECT_EQ(Read(data.psSignsPath + "/sign_Old.dll"), "Gr\xfc\xdf\x65");
    EXPECT_EQ(Read(data.psLogsPath + "/200901.log"), "January 2009\r\n");
    EXPECT_EQ(Read(data.psLogsPath + "/202612.log"), "December\r\n");
    // Importing every set also appends the converted account, exactly once.
    EXPECT_EQ(Added(data.psSMTPFile, accountsBefore).size(), 1);
}

// Whatever is ticked, and whatever line ends or byte-order mark the older options file has, its
// clear password is in no file of the data and config folders afterwards, and the account it
// belongs to is converted.
TEST_F(OlderVersionImportTest, NoClearPasswordStays) {
    const QByteArray crLf = OlderOptions("mail.old.example", "True");
    // Each form holds the same content with other line ends and an optional UTF-8 byte-order mark.
    // Each form runs once with all rows ticked and once with Settings alone.
    const struct {
        const char* name;
        QByteArray options;
    } forms[] = {
        {"CR LF", crLf},
        {"LF", QByteArray(crLf).replace("\r\n", "\n")},
        {"lone CR", QByteArray(crLf).replace("\r\n", "\r")},
        {"mark, CR LF", "\xEF\xBB\xBF" + crLf},
        {"mark, lone CR", "\xEF\xBB\xBF" + QByteArray(crLf).replace("\r\n", "\r")},
    };
    for (const auto& form : forms) {
        for (const QStringList& ticked : {AllRows(), QStringList{"Settings"}}) {
            SCOPED_TRACE(std::string(form.name) + ", " + ticked.join(", ").toStdString());
            // Restores the baseline so Added sees only this run's account.
            Write(data.psSMTPFile, accountsBefore);
            Write(older + "/Data/options.dll", form.options);
            ASSERT_EQ(Import(ticked).MessageKey, "IMPORT_SUCC");
            // An account is appended only when SMTP Accounts is ticked, so only then is its
            // password checked.
            if (ticked.contains("SMTP Accounts")) {
                const QStringList added = Added(data.psSMTPFile, accountsBefore);
                ASSERT_EQ(added.size(), 1);
                EXPECT_EQ(Mailcore::PasswordField::Read(added.first().section(u'\t', 5, 5)),
                          QStringLiteral("alt€pw"));
            }
            // Scans every file under the data folder and the config home, which would include any
            // key or cache the import wrote.
            for (const QString& root : {data.DataFolder, ConfigHome()}) {
                const QMap<QString, QByteArray> files = Tree(root);
                for (auto it = files.begin(); it != files.end(); ++it) {
                    // Both spellings of the clear password must be absent: the raw Windows-1252
                    // bytes and their UTF-8 form.
                    EXPECT_FALSE(it.value().contains("alt\x80pw")) << it.key().toStdString();
                    EXPECT_FALSE(it.value().contains("alt\xe2\x82\xacpw"))
                        << it.key().toStdString();
                }
            }
        }
    }
}

TEST_F(OlderVersionImportTest, MacrosAloneOrNoOptionsFileChangeNothingSilently) {
    // Snapshot of the whole data folder, compared after both imports.
    const QMap<QString, QByteArray> before = Tree(data.DataFolder);
    // All Data with Macros reports success but writes nothing. With options.dll removed, ticking
    // accounts and proxies also succeeds and writes nothing.
    EXPECT_EQ(Import({"All Data", "Macros"}).MessageKey, "IMPORT_SUCC");
    QFile::remove(older + "/Data/options.dll");
    EXPECT_EQ(Import({"SMTP Accounts", "Proxy Servers"}).MessageKey, "IMPORT_SUCC");
    EXPECT_EQ(Tree(data.DataFolder), before);
}

TEST_F(OlderVersionImportTest, APasswordThatCannotBeProtectedIsNeverWrittenInClear) {
    // No key can be made for this user: the config folder's Zelo is a file.
    const QString config = ConfigHome() + "-broken";
    // A file sits where a folder is expected in the redirected config home.
    WriteFile(config + "/Zelo", "not a folder");
    // Points the config home at the broken folder, so no key can be made for the password.
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    const TransferResult result = Import({"SMTP Accounts", "Proxy Servers"});
    EXPECT_EQ(result.MessageKey, "IMPORT_FAILED");
    // Failed names the options file together with the account section that could not be stored.
    EXPECT_EQ(result.Failed, QStringList{older + "/Data/options.dll [SMTP Account]"});
    // The account file is untouched, so no clear password reached it.
    EXPECT_EQ(Read(data.psSMTPFile), accountsBefore);
    // The proxy has no password to protect.
    EXPECT_EQ(Added(data.psProxyFile, proxiesBefore).size(), 1);
}

} // namespace
