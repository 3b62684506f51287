/*
 * Tests RecordFiles and PasswordField. RecordFiles writes SMTP accounts, proxies and senders as
 * tab-separated CR LF lines in their record files; PasswordField protects password fields with a
 * per-user key from DataProtect. SetUp gives each test fresh folders and resets the shared
 * Options, because saves also update the options file's Default keys and the slots of
 * Options::Shared(). Lines builds a file from records and FileLines reads it back, checking the
 * final CR LF. Two tests start a StoreChild test of this binary in another process: one reads a
 * protected password back, the other checks that a reader never sees a partly written file.
 */
#include "StoreHome.h"

#include "foundation/APIFuns.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/PasswordField.h"
#include "mailcore/data/RecordFiles.h"
#include "platform/dataprotect/DataProtect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

using namespace Mailcore;

namespace {

class RecordFilesTest : public StoreHome {
protected:
    void SetUp() override {
        StoreHome::SetUp();
        ASSERT_TRUE(DataFolders::InitDataFolders());
        paths = DataFolders::Paths();
        // Resets the process-wide Options so that a slot set by one test cannot leak into the
        // next.
        Options::Shared() = Options();
    }
    static QByteArray Lines(const QStringList& lines) {
        QByteArray text;
        // Every line, the last one included, ends with CR LF.
        for (const QString& line : lines)
            text += line.toUtf8() + "\r\n";
        return text;
    }
    static QStringList FileLines(const QString& path) {
        QStringList lines = QString::fromUtf8(Read(path)).split(QStringLiteral("\r\n"));
        // Splitting on CR LF leaves an empty last item only when the text ends with CR LF, and
        // removing it leaves just the records; an empty file gives no lines.
        EXPECT_EQ(lines.takeLast(), QString()) << "every line ends with CR LF";
        return lines;
    }
    QString OptionKey(const char* section, const char* key) const {
        return Fundal::APIFuns().ReadIni(paths.psOptionsFile, QLatin1String(section),
                                         QLatin1String(key));
    }

    DataPaths paths;
};

// A complete account in which only the password varies between tests.
SMTPAccount Account(const QString& password = {}) {
    SMTPAccount a;
    a.Server = QStringLiteral("mail.example.org");
    a.Port = QStringLiteral("587");
    a.Protocol = SMTPAccount::Security::TLS;
    a.Logon = true;
    a.User = QStringLiteral("me");
    a.Password = password;
    a.DispName = QStringLiteral("Me");
    a.EmailAddr = QStringLiteral("me@example.org");
    return a;
}

// Eleven tab fields ending in the /SAEND marker, with a clear-text password in field 5.
const QString OldAccount =
    QStringLiteral("old.example.org\t25\tY\tY\tme\tclear-secret\tMe\tme@example.org\t\t\t/SAEND");
const QString OtherAccount =
    QStringLiteral("other.example.org\t25\tN\tN\t\t\t\tother@example.org\t\t\t/SAEND");

TEST_F(RecordFilesTest, LinesAreBuiltFieldByField) {
    SMTPAccount a;
    // Blanks around the server, port and address are trimmed. The Tab inside the display name
    // becomes a space and the trailing line break is dropped.
    a.Server = QStringLiteral("  smtp.example.org ");
    a.Port = QStringLiteral(" 25");
    a.Protocol = SMTPAccount::SecurityOf(QStringLiteral("Y"));
    a.DispName = QStringLiteral("Ann\tLee\r\n");
    a.EmailAddr = QStringLiteral("ann@example.org ");
    a.ReceiptEmailAddr = QStringLiteral("r@example.org");
    // The expected line gives the field order: server, port, security, logon flag, user, password,
    // display name, address, an empty field, receipt address, end marker. Security Y is written as
    // S, and the unset logon flag as N.
    EXPECT_EQ(a.ToLine().value_or("none"),
              QStringLiteral("smtp.example.org\t25\tS\tN\t\t\tAnn Lee\tann@example.org"
                             "\t\tr@example.org\t/SAEND"));

    ProxyServer p;
    // Proxy fields are not all trimmed: the protocol keeps its blanks while the host loses them.
    p.Protocol = QStringLiteral(" Socks5 ");
    p.Host = QStringLiteral(" 127.0.0.1 ");
    p.Port = QStringLiteral("1080");
    EXPECT_EQ(p.ToLine().value_or("none"),
              QStringLiteral(" Socks5 \t127.0.0.1\t1080\tN\t\t\t/PSEND"));

    // A sender line has three fields, with the name trimmed and no end marker.
    EXPECT_EQ((CustomSender{" Ann ", "ann@example.org", ""}.ToLine()),
              QStringLiteral("Ann\tann@example.org\t"));

    // The password is kept as typed, spaces and Tab included, and never stored in clear.
    SMTPAccount withPassword = Account(QStringLiteral(" pass\tword "));
    const QString line = *withPassword.ToLine();
    const QStringList fields = line.split(u'\t');
    ASSERT_EQ(fields.size(), 11);
    // No part of the password's text appears anywhere in the line.
    EXPECT_FALSE(line.contains(QStringLiteral("pass")));
    EXPECT_EQ(PasswordField::Read(fields[5]), withPassword.Password);
    // Protecting the same password twice gives different text, so two lines with one password need
    // not be equal.
    EXPECT_NE(*withPassword.ToLine(), line) << "each protection gives another text";
}

TEST_F(RecordFilesTest, FieldWithoutThePrefixIsClearText) {
    // Protected text starts with PasswordField::Prefix, and Read uses that prefix to tell
    // protected fields from clear ones.
    const QString sealed = *PasswordField::Protect(QStringLiteral("secret"));
    ASSERT_TRUE(sealed.startsWith(PasswordField::Prefix));
    // Fields without the prefix come back unchanged, whatever they contain, even when empty.
    const QString cases[] = {"clear-secret", "c2VjcmV0", "", "päss"};
    for (const QString& field : cases)
        EXPECT_EQ(PasswordField::Read(field), field) << field.toStdString();
    EXPECT_EQ(PasswordField::Read(sealed), "secret");

    // The key is the user's alone and lies outside the data folder.
    const QFileInfo key(Platform::DataProtect::KeyFile());
    EXPECT_EQ(key.size(), 32);
    // 0x7077 masks the owner, group and other bits of QFileDevice::Permissions, and the result
    // must be read and write for the owner alone.
    EXPECT_EQ(key.permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    // The key's folder grants nothing to group or others.
    EXPECT_EQ(QFileInfo(key.absolutePath()).permissions() & 0x0077, 0);
    EXPECT_FALSE(key.absoluteFilePath().startsWith(DataHome()));
}

// The default account's edit puts one and the same line into the file, the options key and the
// slot; another process of the same user reads its password back.
TEST_F(RecordFilesTest, EditingTheDefaultAccountProtectsItsPasswordOnce) {
    // The old line sits between two other accounts, which shows that only the matching line
    // changes and the order is kept.
    Write(paths.psSMTPFile, Lines({OtherAccount, OldAccount, OtherAccount}));
    ASSERT_TRUE(
        Fundal::APIFuns().WriteIni(paths.psOptionsFile, "SMTP Account", "Default", OldAccount));
    // The slot starts as the old default, so the check below shows the save moved it to the new
    // line.
    Options::Shared().psSMTPOpt[0] = OldAccount;

    const QString line =
        RecordFiles::SaveSMTPAccount("ED", {}, Account(QStringLiteral("n3w secret")), OldAccount);
    const QStringList fields = line.split(u'\t');
    ASSERT_EQ(fields.size(), 11);
    // TLS security is written as T.
    EXPECT_EQ(fields[2], "T");
    EXPECT_FALSE(fields[5].isEmpty());
    EXPECT_FALSE(line.contains(QStringLiteral("secret")));
    EXPECT_EQ(FileLines(paths.psSMTPFile), (QStringList{OtherAccount, line, OtherAccount}));
    EXPECT_EQ(OptionKey("SMTP Account", "Default"), line);
    EXPECT_EQ(Options::Shared().psSMTPOpt[0], line);

    // The child prints the password of the second line of the same file, so a pass shows that
    // another process of the same user can read it back.
    const Run child = RunChild(QStringLiteral("StoreChild.PrintsTheSecondAccountPassword"));
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_TRUE(child.output.contains(QStringLiteral("PASSWORD=[n3w secret]")))
        << child.output.toStdString();
}

TEST(StoreChild, PrintsTheSecondAccountPassword) {
    // AdoptParentHome is false in a normal run, so this test skips unless the parent started it
    // with its folders.
    if (!AdoptParentHome())
        GTEST_SKIP() << "runs as a child of EditingTheDefaultAccountProtectsItsPasswordOnce";
    ASSERT_TRUE(DataFolders::ResolvePaths());
    const QStringList lines =
        QString::fromUtf8(StoreHome::Read(DataFolders::Paths().psSMTPFile)).split("\r\n");
    // lines[1] must exist. The trailing empty item from the split is also counted here.
    ASSERT_GE(lines.size(), 2);
    const QStringList fields = lines[1].split(u'\t');
    ASSERT_EQ(fields.size(), 11);
    // Brackets around the password make any leading or trailing blanks visible in the parent's
    // match.
    std::printf("PASSWORD=[%s]\n", PasswordField::Read(fields[5]).toUtf8().constData());
}

TEST_F(RecordFilesTest, EqualAccountLinesChangeAndGoTogether) {
    Write(paths.psSMTPFile, Lines({OldAccount, OtherAccount, OldAccount}));
    // EN edits every line equal to the old one, not just the first, and leaves the options default
    // alone.
    const QString line = RecordFiles::SaveSMTPAccount("EN", {}, Account(), OldAccount);
    EXPECT_EQ(FileLines(paths.psSMTPFile), (QStringList{line, OtherAccount, line}));
    EXPECT_EQ(OptionKey("SMTP Account", "Default"), "") << "EN leaves the default alone";

    // D deletes by whole line and takes every equal copy; a line that is not in the file changes
    // nothing.
    RecordFiles::SaveSMTPAccount("D", line);
    EXPECT_EQ(FileLines(paths.psSMTPFile), QStringList{OtherAccount});
    RecordFiles::SaveSMTPAccount("D", QStringLiteral("no such line"));
    EXPECT_EQ(FileLines(paths.psSMTPFile), QStringList{OtherAccount});
}

TEST_F(RecordFilesTest, EditingAnotherProxyKeepsTheDefault) {
    // The default proxy has no logon, while the proxy to be edited has a logon and a clear
    // password.
    const QString def = QStringLiteral("Socks5\tdef.example.org\t1080\tN\t\t\t/PSEND");
    const QString old = QStringLiteral("Socks5\told.example.org\t1080\tY\tu\tclear\t/PSEND");
    Write(paths.psProxyFile, Lines({def, old}));
    ASSERT_TRUE(Fundal::APIFuns().WriteIni(paths.psOptionsFile, "Proxy Server", "Default", def));
    Options::Shared().psProxyOpt[1] = def;

    ProxyServer proxy;
    proxy.Host = QStringLiteral("new.example.org");
    proxy.Port = QStringLiteral("1081");
    proxy.Logon = true;
    proxy.User = QStringLiteral("u");
    proxy.Password = QStringLiteral("pw");
    // Any mode other than "D" and "ED" edits only.
    const QString line = RecordFiles::SaveProxy("XY", {}, proxy, old);
    // The edited line takes the old line's place, after the default.
    EXPECT_EQ(FileLines(paths.psProxyFile), (QStringList{def, line}));
    // The new password is protected in field 5 and reads back.
    EXPECT_EQ(PasswordField::Read(line.split(u'\t')[5]), "pw");
    EXPECT_EQ(OptionKey("Proxy Server", "Default"), def);
    EXPECT_EQ(Options::Shared().psProxyOpt[1], def);

    // The first five fields of the ED result (protocol, host, port, logon flag and user) match the
    // earlier line; the password field differs because each protection gives new text.
    EXPECT_EQ(RecordFiles::SaveProxy("ED", {}, proxy, line).split(u'\t').mid(0, 5),
              line.split(u'\t').mid(0, 5));
    // ED made the edited record, now second in the file, the default.
    EXPECT_EQ(OptionKey("Proxy Server", "Default"), FileLines(paths.psProxyFile)[1]);
}

TEST_F(RecordFilesTest, SendersAreDeletedByAddressAndEditedByTheirThreeFields) {
    // Two senders share an address, so deleting by that address removes both of them.
    Write(paths.psSendersFile, Lines({"Ann\tann@example.org\t", "Bob\tbob@example.org\tboss",
                                      "Annie\tann@example.org\twork"}));
    RecordFiles::SaveSender("D", QStringLiteral("ann@example.org"));
    EXPECT_EQ(FileLines(paths.psSendersFile), QStringList{"Bob\tbob@example.org\tboss"});

    Write(paths.psSendersFile, Lines({"Ann\tann@example.org\t", "Bob\tbob@example.org\tboss"}));
    // ED matches the old sender on all three fields, writes the trimmed new line and makes it the
    // default in both the options keys and the shared sender.
    const QString line =
        RecordFiles::SaveSender("ED", {}, CustomSender{" Ann Lee ", "ann@example.org", "home"},
                                CustomSender{"Ann", "ann@example.org", ""});
    EXPECT_EQ(line, "Ann Lee\tann@example.org\thome");
    EXPECT_EQ(FileLines(paths.psSendersFile), (QStringList{line, "Bob\tbob@example.org\tboss"}));
    EXPECT_EQ(OptionKey("Sender", "Default.DispName"), "Ann Lee");
    EXPECT_EQ(OptionKey("Sender", "Default.EmailAddr"), "ann@example.org");
    EXPECT_EQ(Options::Shared().pDefaultSender->DispName(), "Ann Lee");
    EXPECT_EQ(Options::Shared().pDefaultSender->EmailAddr(), "ann@example.org");
}

// Without a usable key the password cannot be protected: the edit stops and nothing changes.
TEST_F(RecordFilesTest, EditWhosePasswordCannotBeProtectedChangesNothing) {
    Write(paths.psSMTPFile, Lines({OldAccount}));
    // A folder where the key file should be leaves no usable key, so protection fails.
    ASSERT_TRUE(QDir().mkpath(Platform::DataProtect::KeyFile()));
    // An empty return means the save stopped. The record file, the Default key and the slot all
    // stay as they were.
    EXPECT_EQ(RecordFiles::SaveSMTPAccount("ED", {}, Account(QStringLiteral("pw")), OldAccount),
              "");
    EXPECT_EQ(FileLines(paths.psSMTPFile), QStringList{OldAccount});
    EXPECT_EQ(OptionKey("SMTP Account", "Default"), "");
    EXPECT_EQ(Options::Shared().psSMTPOpt[0], "");
}

// Another process reads smtp.dll over and over while this one rewrites it.
TEST_F(RecordFilesTest, ReaderNeverSeesATornOrMissingFile) {
    // Many equal lines give each rewrite more to tear, and the reader checks that it finds exactly
    // this many.
    constexpr int Records = 300;
    Write(paths.psSMTPFile, Lines(QStringList(Records, OldAccount)));
    const QString ready = DataHome() + QStringLiteral("/reader-ready");
    const QString stop = DataHome() + QStringLiteral("/reader-stop");
    // The child receives the ready and stop file paths and the record count through its
    // environment.
    QProcessEnvironment env;
    env.insert(QStringLiteral("CORVIMO_STORE_READY"), ready);
    env.insert(QStringLiteral("CORVIMO_STORE_STOP"), stop);
    env.insert(QStringLiteral("CORVIMO_STORE_RECORDS"), QString::number(Records));
    const auto reader = StartChild(QStringLiteral("StoreChild.ReadsWholeFilesUntilStopped"), env);
    // Waits up to about ten seconds (1000 tries of 10 ms) for the reader to signal that it has
    // started.
    for (int i = 0; i < 1000 && !QFileInfo::exists(ready); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(QFileInfo::exists(ready));

    QString line = OldAccount;
    for (int i = 0; i < 150; ++i)
        line = RecordFiles::SaveSMTPAccount("EN", {}, Account(QString::number(i)), line);
    // The stop file makes the reader finish after one more full read.
    Write(stop, "");
    const Run run = Finish(*reader);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // After 150 saves, every line equals the last result.
    EXPECT_EQ(FileLines(paths.psSMTPFile), QStringList(Records, line));
}

TEST(StoreChild, ReadsWholeFilesUntilStopped) {
    if (!AdoptParentHome())
        GTEST_SKIP() << "runs as a child of ReaderNeverSeesATornOrMissingFile";
    ASSERT_TRUE(DataFolders::ResolvePaths());
    const QString file = DataFolders::Paths().psSMTPFile;
    const QString stop = qEnvironmentVariable("CORVIMO_STORE_STOP");
    const int records = qEnvironmentVariableIntValue("CORVIMO_STORE_RECORDS");
    StoreHome::Write(qEnvironmentVariable("CORVIMO_STORE_READY"), "");
    int reads = 0;
    bool last = false;
    // last is read before the file, so the loop always runs at least once and makes one more full
    // read after the stop file appears.
    while (!last) {
        last = QFileInfo::exists(stop);
        QFile f(file);
        // A failed open would mean the file was missing for a moment during a rewrite.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing after " << reads << " reads";
        const QString text = QString::fromUtf8(f.readAll());
        QStringList lines = text.split(QStringLiteral("\r\n"));
        // Every read must end in CR LF, hold all the records and have all of them equal, because
        // each save changes them together.
        ASSERT_EQ(lines.takeLast(), QString()) << "torn after " << reads << " reads";
        ASSERT_EQ(lines.size(), records) << "torn after " << reads << " reads";
        ASSERT_EQ(lines.count(lines.first()), records);
        ASSERT_EQ(lines.first().split(u'\t').size(), 11);
        ++reads;
    }
    // The read count goes to standard output, which the parent shows on failure.
    std::printf("READS=%d\n", reads);
}

} // namespace
