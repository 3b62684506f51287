/*
 * Drives the SMTP account, proxy and sender detail dialogs on the SettingsHome fixture, and checks
 * what each save writes to the record files, the options and the tree list beside them. Each
 * dialog is built over the fixture's tree widget, filled through its boxes or Fill, then saved
 * with SaveItem, SaveAndClose or SaveAndAdd. The message boxes it raises are read back by key with
 * TakeBoxes. The checks cover the order of input checks and the box a failure focuses, duplicate
 * rules, port limits, auto-fill, the effects of a first account on macros and the default, and
 * passwords sealed under a key that is not this user's.
 */
#include "SettingsHome.h"

#include "app/settings/ListRows.h"
#include "app/settings/frmPubProxy.h"
#include "app/settings/frmPubSMTP.h"
#include "app/settings/frmPubSender.h"
#include "mailcore/data/CustomSender.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/PasswordField.h"
#include "mailcore/data/SMTPAccount.h"
#include "mailcore/services/ConnectionTests.h"
#include "mailcore/transfer/DataImport.h"
#include "mailcore/widgets/ListApplier.h"
#include "mailcore/widgets/RecordListLoader.h"
#include "platform/dataprotect/DataProtect.h"
#include "tests/support/peers/SmtpServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace Tavrel;

namespace {

// Shorthand for the record and option file paths that every test reads or writes.
const auto& Paths() {
    return Mailcore::DataFolders::Paths();
}

// Builds one stored account record of 11 tab-separated fields: server, port 25, security, logon Y,
// user jane, sealed password, then a name and an address twice, and the /SAEND tail. The optional
// from Protect is dereferenced, so sealing has to succeed where the test runs.
QString AccountLine(const QString& server, const QString& address, const char* security = "N",
                    const QString& password = {}) {
    return QStringList{server,
                       QStringLiteral("25"),
                       QLatin1String(security),
                       QStringLiteral("Y"),
                       QStringLiteral("jane"),
                       *Mailcore::PasswordField::Protect(password),
                       QStringLiteral("Jane Roe"),
                       address,
                       QStringLiteral("Jane Roe"),
                       address,
                       QStringLiteral("/SAEND")}
        .join(u'\t');
}

// Sets only the server, user and address. Typing the user auto-fills the name and address boxes
// (see AccountAutoFillFollowsTheUserAndPortRuleResets), and the address then overrides box 5.
void FillAccount(frmPubSMTP& d, const char* server, const char* user, const char* address) {
    d.txt(0)->setText(QString::fromLatin1(server));
    d.txt(2)->setText(QString::fromLatin1(user));
    d.txt(5)->setText(QString::fromLatin1(address));
}

} // namespace

// The tree widget is the list each dialog checks for duplicates and adds or rewrites its row in.
class DetailDialogs : public SettingsHome {
protected:
    QTreeWidget list;
};

TEST_F(DetailDialogs, FirstAccountBecomesDefaultAndFillsMyMacrosSecondChangesNone) {
    list.setColumnCount(3);
    frmPubSMTP first(&list);
    first.setWindowTitle(QString::fromLatin1(frmPubSMTP::AddCaption));
    FillAccount(first, "smtp.mail.example", "jane", "jane@mail.example");
    // The spaces around the password must not be stored: Read gives back "s3cret" alone.
    first.txt(3)->setText(QStringLiteral("  s3cret "));
    first.txt(4)->setText(QStringLiteral("Jane Q Roe"));
    first.SaveAndClose();
    EXPECT_TRUE(TakeBoxes().isEmpty());
    const QStringList lines = Lines(Paths().psSMTPFile);
    ASSERT_EQ(lines.size(), 1);
    const QStringList f = lines[0].split(u'\t');
    ASSERT_EQ(f.size(), 11);
    // Fields 0 to 4 joined: the server, the default port 25, security N, logon Y, then the user.
    EXPECT_EQ(f[0] + f[1] + f[2] + f[3] + f[4], QStringLiteral("smtp.mail.example25NYjane"));
    EXPECT_EQ(f[6] + u'|' + f[7] + u'|' + f[8] + u'|' + f[9],
              QStringLiteral("Jane Q Roe|jane@mail.example|Jane Q Roe|jane@mail.example"));
    EXPECT_EQ(Mailcore::PasswordField::Read(f[5]), QStringLiteral("s3cret"));
    EXPECT_FALSE(Read(Paths().psSMTPFile).contains("s3cret"));
    // As the first account, the saved line becomes the default both in the options file and in the
    // shared options, and its list row is bold and tagged with the line.
    EXPECT_EQ(OptionKey("SMTP Account", "Default"), lines[0]);
    EXPECT_EQ(Mailcore::Options::Shared().psSMTPOpt[0], lines[0]);
    ASSERT_EQ(list.topLevelItemCount(), 1);
    EXPECT_TRUE(ListRows::IsBold(list.topLevelItem(0)));
    EXPECT_EQ(Mailcore::ListApplier::Tag(list.topLevelItem(0)), lines[0]);
    // The full name "Jane Q Roe" is split into first name Jane and last name Roe; the middle part
    // is dropped.
    const QString macros = QString::fromUtf8(Read(Paths().psMacrosFile));
    for (const char* filled :
         {"{My First Name}\tJane\t", "{My Last Name}\tRoe\t", "{My Full Name}\tJane Q Roe\t",
          "{My Email Address}\tjane@mail.example\t"})
        EXPECT_TRUE(macros.contains(QString::fromLatin1(filled))) << filled;

    // Snapshots taken before a second add: a default already exists, so neither file may change.
    const QByteArray macrosBefore = Read(Paths().psMacrosFile);
    const QByteArray optionsBefore = Read(Paths().psOptionsFile);
    frmPubSMTP second(&list);
    second.setWindowTitle(QString::fromLatin1(frmPubSMTP::AddCaption));
    FillAccount(second, "smtp.other.example", "joe", "joe@other.example");
    second.SaveAndClose();
    EXPECT_EQ(Lines(Paths().psSMTPFile).size(), 2);
    EXPECT_EQ(Read(Paths().psMacrosFile), macrosBefore);
    EXPECT_EQ(Read(Paths().psOptionsFile), optionsBefore);
    EXPECT_EQ(Mailcore::Options::Shared().psSMTPOpt[0], lines[0]);
    EXPECT_FALSE(ListRows::IsBold(list.topLevelItem(1)));
}

TEST_F(DetailDialogs, AccountAutoFillFollowsTheUserAndPortRuleResets) {
    frmPubSMTP d(&list);
    d.txt(0)->setText(QStringLiteral("smtp.mail.example"));
    d.txt(2)->setText(QStringLiteral("jane"));
    EXPECT_EQ(d.txt(4)->text(), QStringLiteral("jane"));
    EXPECT_EQ(d.txt(5)->text(), QStringLiteral("jane@mail.example"));
    EXPECT_EQ(d.txt(6)->text(), QStringLiteral("jane"));
    EXPECT_EQ(d.txt(7)->text(), QStringLiteral("jane@mail.example"));
    d.txt(0)->setText(QStringLiteral("smtp.changed.example")); // the server alone changes none
    EXPECT_EQ(d.txt(5)->text(), QStringLiteral("jane@mail.example"));
    // Clearing the user updates boxes 6 and 7 from the current server, so box 7 becomes
    // "@changed.example".
    d.txt(2)->clear();
    EXPECT_EQ(d.txt(6)->text(), QString());
    EXPECT_EQ(d.txt(7)->text(), QStringLiteral("@changed.example"));

    // Each row starts from 587, so every setText is a real change. Text out of 1..65535 or not a
    // plain number is reset to 25 with one PORT_LIMIT box. 1, 65535 and empty text are kept with
    // no box.
    const std::tuple<const char*, const char*, bool> ports[] = {
        {"0", "25", true}, {"65536", "25", true},     {"x", "25", true}, {"25.0", "25", true},
        {"1", "1", false}, {"65535", "65535", false}, {"", "", false}};
    for (const auto& [typed, shown, message] : ports) {
        d.txt(1)->setText(QStringLiteral("587"));
        TakeBoxes();
        d.txt(1)->setText(QString::fromLatin1(typed));
        EXPECT_EQ(d.txt(1)->text(), QString::fromLatin1(shown)) << typed;
        EXPECT_EQ(TakeBoxes(), message ? QStringList{QStringLiteral("PORT_LIMIT")} : QStringList())
            << typed;
    }
    // The proxy dialog resets to its own default port, 1080.
    frmPubProxy proxy(&list);
    proxy.txt(1)->setText(QStringLiteral("0"));
    EXPECT_EQ(proxy.txt(1)->text(), QStringLiteral("1080"));
    EXPECT_EQ(TakeBoxes(), QStringList{QStringLiteral("PORT_LIMIT")});

    // Unchecking the logon box disables the user and password boxes and labels 7 and 8.
    d.cbx1()->setChecked(false);
    for (QWidget* w : {static_cast<QWidget*>(d.txt(2)), static_cast<QWidget*>(d.txt(3)),
                       static_cast<QWidget*>(d.lbl(7)), static_cast<QWidget*>(d.lbl(8))})
        EXPECT_FALSE(w->isEnabled());
}

// Typed into the shown dialogs key by key: the key that takes the port out of 1..65535 (or
// makes it no number) gives PORT_LIMIT, and the box goes back to the default port; no key is
// dropped without a word.
TEST_F(DetailDialogs, APortTypedOutOfRangeIsToldAndReset) {
    frmPubSMTP account(&list);
    frmPubProxy proxy(&list);
    const std::pair<QLineEdit*, const char*> boxes[] = {{account.txt(1), "25"},
                                                        {proxy.txt(1), "1080"}};
    // kept is true only where every prefix stays in range. For each other entry exactly one key
    // breaks the rule. For example, "6553" is still valid, and the last 6 of "65536" triggers the
    // reset; in "25." the dot does. So one PORT_LIMIT box is expected per entry.
    const std::pair<const char*, bool> typed[] = {
        {"65536", false}, {"99999", false}, {"25.", false}, {"0", false},
        {"a", false},     {"1", true},      {"65535", true}};
    for (const auto& [box, fallback] : boxes) {
        // The window is shown and made active, so the key clicks go through real focus, as a
        // user's keys would.
        box->window()->show();
        box->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(box->window()));
        for (const auto& [text, kept] : typed) {
            SCOPED_TRACE(text);
            box->setFocus();
            // Selecting all lets the first key replace what the previous entry left in the box.
            box->selectAll();
            TakeBoxes();
            QTest::keyClicks(box, QString::fromLatin1(text));
            EXPECT_EQ(box->text(), QString::fromLatin1(kept ? text : fallback));
            EXPECT_EQ(TakeBoxes(), kept ? QStringList() : QStringList{u"PORT_LIMIT"_qs});
        }
        box->window()->hide();
    }
}

// Each case leaves one problem after the earlier checks pass, so the cases pin the order: server,
// port, user (only with logon on), address present, address bare, receipt address, then duplicate
// address. A failure focuses the box at fault; a duplicate focuses the server box.
TEST_F(DetailDialogs, AccountCheckInputOrderAndDuplicates) {
    Mailcore::RecordListLoader::LoadSMTPAccountList(&list, nullptr);
    list.setColumnCount(3);
    ListRows::Add(&list, {QStringLiteral("smtp.a"), QStringLiteral("25"),
                          QStringLiteral("Taken@Mail.Example")});
    struct Case {
        const char* server;
        const char* port;
        bool logon;
        const char* user;
        const char* address;
        const char* receipt;
        const char* key;
        int focus;
    };
    const Case cases[] = {
        {"", "", true, "", "", "bad", "NEED_SMTP", 0},
        {"s.x", "", true, "", "", "bad", "NEED_PORT", 1},
        {"s.x", "25", true, " ", "", "bad", "NEED_USER", 2},
        {"s.x", "25", false, "", " ", "bad", "NEED_MAIL", 5},
        {"s.x", "25", false, "", "Jane <j@x.example>", "bad", "VALID_ADDRESS", 5},
        {"s.x", "25", false, "", "Your Account@gmail.com", "", "VALID_ADDRESS", 5},
        {"s.x", "25", false, "", "j@x.example", "bad", "VALID_ADDRESS", 7},
        {"s.x", "25", false, "", "taken@mail.EXAMPLE", "", "SMTP_EXISTS", 0},
        {"s.x", "25", false, "", "j@x.example", "", nullptr, -1},
    };
    QWidget window;
    for (const Case& c : cases) {
        frmPubSMTP d(&list);
        d.setWindowTitle(QString::fromLatin1(frmPubSMTP::AddCaption));
        d.show();
        d.activateWindow();
        d.cbx1()->setChecked(c.logon);
        d.txt(0)->setText(QString::fromLatin1(c.server));
        // The user is set before the address and receipt boxes. Typing the user auto-fills those
        // boxes and would otherwise overwrite the case's values.
        d.txt(2)->setText(QString::fromLatin1(c.user));
        d.txt(1)->setText(QString::fromLatin1(c.port));
        d.txt(5)->setText(QString::fromLatin1(c.address));
        d.txt(7)->setText(QString::fromLatin1(c.receipt));
        TakeBoxes();
        const bool ok = d.CheckInput();
        // Only the last case passes. Each failing case must raise exactly its own key and nothing
        // else.
        EXPECT_EQ(ok, c.key == nullptr) << c.address;
        if (c.key) {
            EXPECT_EQ(TakeBoxes(), QStringList{QString::fromLatin1(c.key)}) << c.address;
            EXPECT_EQ(d.focusWidget(), d.txt(c.focus)) << c.key;
        }
    }
}

// In edit mode, Fill loads the selected row's own line. Its security Y is shown as option 1 and
// saved back as S, and the untouched T line stays the same.
TEST_F(DetailDialogs, EditKeepsItsOwnAddressStoresSAndRewritesTheDefault) {
    const QString own = AccountLine(QStringLiteral("smtp.a"), QStringLiteral("a@x.example"), "Y",
                                    QStringLiteral("pw"));
    const QString other = AccountLine(QStringLiteral("smtp.b"), QStringLiteral("b@x.example"), "T");
    Write(Paths().psSMTPFile, (own + "\r\n" + other + "\r\n").toUtf8());
    Mailcore::Options::Shared().psSMTPOpt[0] = own;
    Mailcore::RecordListLoader::LoadSMTPAccountList(&list, nullptr);
    ListRows::SelectOnly(&list, list.topLevelItem(0));

    frmPubSMTP d(&list);
    d.setWindowTitle(QStringLiteral("Edit SMTP Account - a@x.example"));
    d.Fill(own);
    EXPECT_TRUE(d.opt(1)->isChecked());
    EXPECT_EQ(d.txt(3)->text(), QStringLiteral("pw"));
    d.txt(5)->setText(QStringLiteral("B@X.example"));
    // Another account's address, even in other case, counts as a duplicate; the account's own
    // address does not.
    EXPECT_FALSE(d.SaveItem());
    EXPECT_EQ(TakeBoxes(), QStringList{QStringLiteral("SMTP_EXISTS")});
    d.txt(5)->setText(QStringLiteral("a@x.example"));
    EXPECT_TRUE(d.SaveItem());
    const QStringList lines = Lines(Paths().psSMTPFile);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].split(u'\t').value(2), QStringLiteral("S"));
    EXPECT_EQ(Mailcore::PasswordField::Read(lines[0].split(u'\t').value(5)), QStringLiteral("pw"));
    EXPECT_EQ(lines[1], other);
    // Editing the default account rewrites the default in the options file, in the shared options
    // and in the row's tag.
    EXPECT_EQ(OptionKey("SMTP Account", "Default"), lines[0]);
    EXPECT_EQ(Mailcore::Options::Shared().psSMTPOpt[0], lines[0]);
    EXPECT_EQ(Mailcore::ListApplier::Tag(list.topLevelItem(0)), lines[0]);

    // Save & Add in edit mode saves the edit, then starts a new account; the next save appends.
    d.SaveAndAdd();
    // After saving, Save & Add turns the dialog into add mode with its defaults: port 25, option 0
    // and logon checked.
    EXPECT_TRUE(d.IsAddMode());
    EXPECT_EQ(d.txt(1)->text(), QStringLiteral("25"));
    EXPECT_TRUE(d.opt(0)->isChecked() && d.cbx1()->isChecked());
    FillAccount(d, "smtp.c", "c", "c@x.example");
    EXPECT_TRUE(d.SaveItem());
    const QStringList after = Lines(Paths().psSMTPFile);
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[0].split(u'\t').value(7), QStringLiteral("a@x.example"));
    EXPECT_EQ(after[1], other);
    EXPECT_EQ(after[2].split(u'\t').value(7), QStringLiteral("c@x.example"));
}

// The stored proxy is filled into add-mode dialogs. A save is refused only when address, port text
// and user all match; the case of address and user is ignored.
TEST_F(DetailDialogs, ProxyDuplicatesByAddressPortAndUser) {
    const QString stored = QStringLiteral("Socks5\tproxy.x\t1080\tY\tUser\t\t/PSEND");
    Write(Paths().psProxyFile, (stored + "\r\n").toUtf8());
    Mailcore::RecordListLoader::LoadProxyList(&list);
    const std::tuple<const char*, const char*, const char*, bool> cases[] = {
        {"PROXY.x", "1080", "user", false}, // case of address and user does not count
        {"proxy.x", "01080", "User", true}, // the port is compared as text
        {"proxy.x", "1080", "other", true},
    };
    for (const auto& [address, port, user, saved] : cases) {
        frmPubProxy d(&list);
        d.setWindowTitle(QString::fromLatin1(frmPubProxy::AddCaption));
        d.Fill(stored);
        d.txt(0)->setText(QString::fromLatin1(address));
        d.txt(1)->setText(QString::fromLatin1(port));
        d.txt(2)->setText(QString::fromLatin1(user));
        d.txt(3)->setText(QStringLiteral("changed"));
        TakeBoxes();
        EXPECT_EQ(d.SaveItem(), saved) << port << user;
        EXPECT_EQ(TakeBoxes(), saved ? QStringList() : QStringList{QStringLiteral("PROXY_EXISTS")});
    }
    const QStringList lines = Lines(Paths().psProxyFile);
    ASSERT_EQ(lines.size(), 3);
    // Two saves are appended after the stored line. The first of them keeps the port as typed,
    // 01080.
    EXPECT_EQ(lines[1].split(u'\t').mid(1, 3).join(u'|'), QStringLiteral("proxy.x|01080|Y"));
    // The box txt(3) held "changed" in every case, and the file must not hold that text in plain
    // form.
    EXPECT_FALSE(Read(Paths().psProxyFile).contains("changed"));
}

// Sender duplicates match name and address ignoring case, whatever the remark. The same address
// under another name, or with no name, is a new sender.
TEST_F(DetailDialogs, SenderChecksAndDuplicates) {
    Write(Paths().psSendersFile, "Jane\tjane@x.example\tboss\r\n");
    Mailcore::RecordListLoader::LoadSenderList(1, &list, nullptr, nullptr);
    struct Case {
        const char* name;
        const char* address;
        const char* remark;
        const char* key;
    };
    const Case cases[] = {
        {"Jane", " ", "", "CHECK_ADDRESS"},
        {"Jane", "Jane <jane@x.example>", "", "VALID_ADDRESS"},
        {"Jane", "jane@x.example", "other remark", "SEND_EXISTS"},
        {"JANE", "Jane@X.example", "", "SEND_EXISTS"},
        {"Joe", "jane@x.example", "", nullptr},
        {"", "joe@x.example", "", nullptr},
    };
    for (const Case& c : cases) {
        frmPubSender d(&list);
        d.setWindowTitle(QString::fromLatin1(frmPubSender::AddCaption));
        d.Fill({QString::fromLatin1(c.name), QString::fromLatin1(c.address),
                QString::fromLatin1(c.remark)});
        TakeBoxes();
        EXPECT_EQ(d.SaveItem(), c.key == nullptr) << c.address;
        EXPECT_EQ(TakeBoxes(), c.key ? QStringList{QString::fromLatin1(c.key)} : QStringList());
    }
    // Only the two accepted senders are appended, each with an empty remark field.
    EXPECT_EQ(Lines(Paths().psSendersFile),
              (QStringList{QStringLiteral("Jane\tjane@x.example\tboss"),
                           QStringLiteral("Joe\tjane@x.example\t"),
                           QStringLiteral("\tjoe@x.example\t")}));
}

TEST_F(DetailDialogs, PasswordSealedElsewhereOpensEmptyWithANoteAndIsKept) {
    QTemporaryDir otherConfig;
    const QByteArray ownConfig = qgetenv("XDG_CONFIG_HOME");
    // Sealing while XDG_CONFIG_HOME points to another folder gives a password that this user's key
    // cannot open, as the PASSWORD_UNREADABLE box below shows. The variable is restored right
    // after.
    qputenv("XDG_CONFIG_HOME", otherConfig.path().toLocal8Bit());
    const QString sealed = *Mailcore::PasswordField::Protect(QStringLiteral("elsewhere"));
    qputenv("XDG_CONFIG_HOME", ownConfig);
    // Makes sure this user's own sealing works, so the failure below comes only from the foreign
    // seal.
    ASSERT_TRUE(Mailcore::PasswordField::Protect(QStringLiteral("own")).has_value());
    // The store's own report goes nowhere here; the dialog's note is the one under test.
    Mailcore::PasswordField::SetReporter([](const QString&) {});
    Mailcore::PasswordField::ResetReports();
    QStringList f =
        AccountLine(QStringLiteral("smtp.a"), QStringLiteral("a@x.example")).split(u'\t');
    f[5] = sealed;
    const QString line = f.join(u'\t');
    Write(Paths().psSMTPFile, (line + "\r\n").toUtf8());
    Mailcore::RecordListLoader::LoadSMTPAccountList(&list, nullptr);
    ListRows::SelectOnly(&list, list.topLevelItem(0));

    frmPubSMTP d(&list);
    d.setWindowTitle(QStringLiteral("Edit SMTP Account - a@x.example"));
    d.Fill(line);
    EXPECT_TRUE(d.txt(3)->text().isEmpty());
    EXPECT_EQ(TakeBoxes(), QStringList{QStringLiteral("PASSWORD_UNREADABLE")});
    d.txt(4)->setText(QStringLiteral("Renamed"));
    // Saving with the password box left empty keeps the foreign sealed text as it was, rather than
    // storing an empty password.
    ASSERT_TRUE(d.SaveItem());
    QStringList saved = Lines(Paths().psSMTPFile).value(0).split(u'\t');
    EXPECT_EQ(saved.value(5), sealed);
    EXPECT_EQ(saved.value(6), QStringLiteral("Renamed"));
    EXPECT_EQ(Mailcore::ListApplier::Tag(list.topLevelItem(0)), saved.join(u'\t'));

    // A typed password replaces it and can be read back here.
    QTest::keyClicks(d.txt(3), QStringLiteral("fresh"));
    ASSERT_TRUE(d.SaveItem());
    saved = Lines(Paths().psSMTPFile).value(0).split(u'\t');
    EXPECT_EQ(Mailcore::PasswordField::Read(saved.value(5)), QStringLiteral("fresh"));
}

// Accounts exported under another user, imported where no key exists yet: the password typed
// again is sealed under a new key and logs on to the server; no "could not be written".
TEST_F(DetailDialogs, AfterAnImportATypedPasswordIsStoredAndLogsOn) {
    QTemporaryDir otherConfig, exported;
    const QByteArray ownConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", otherConfig.path().toLocal8Bit());
    const QString sealed = *Mailcore::PasswordField::Protect(QStringLiteral("old"));
    qputenv("XDG_CONFIG_HOME", ownConfig);
    // With the key file removed, the first seal after the import must make a new key.
    QFile::remove(Platform::DataProtect::KeyFile());
    Mailcore::PasswordField::SetReporter([](const QString&) {});

    // The server accepts only user jane with password "fresh", so the final test proves the stored
    // password.
    Peers::SmtpServer server({.authRequired = true, .users = {{"jane", "fresh"}}});
    ASSERT_TRUE(server.isRunning());
    QStringList f =
        AccountLine(QStringLiteral("127.0.0.1"), QStringLiteral("jane@x.example")).split(u'\t');
    f[1] = QString::number(server.port());
    f[5] = sealed;
    // The export layout the import reads: accounts in KorbData/data/smtp.dll.
    QDir().mkpath(exported.filePath("KorbData/data"));
    Write(exported.filePath("KorbData/data/smtp.dll"), (f.join(u'\t') + "\r\n").toUtf8());
    ASSERT_EQ(Mailcore::DataImport(Paths())
                  .Run(Mailcore::DataImport::Source::Export, exported.path(), {"SMTP Accounts"})
                  .MessageKey,
              QStringLiteral("IMPORT_SUCC"));

    Mailcore::RecordListLoader::LoadSMTPAccountList(&list, nullptr);
    ListRows::SelectOnly(&list, list.topLevelItem(0));
    frmPubSMTP d(&list);
    d.setWindowTitle(QStringLiteral("Edit SMTP Account - jane@x.example"));
    d.Fill(Lines(Paths().psSMTPFile).value(0));
    TakeBoxes();
    // The imported password cannot be opened here, so it is typed again.
    QTest::keyClicks(d.txt(3), QStringLiteral("fresh"));
    ASSERT_TRUE(d.SaveItem());
    // An empty list means no box at all was raised, including one saying the password could not be
    // written.
    EXPECT_EQ(TakeBoxes(), QStringList());
    const QString stored = Lines(Paths().psSMTPFile).value(0);
    EXPECT_NE(stored.split(u'\t').value(5), sealed);
    // The stored line logs on to the server only if its new seal opens to "fresh".
    EXPECT_TRUE(Mailcore::ConnectionTests().TestSMTPAccount(stored, {}));
}
