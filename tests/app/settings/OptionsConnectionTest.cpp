/*
 * Tests the options dialog's Test button against local peers: an SMTP server with STARTTLS and
 * required logon, a SOCKS proxy with a user and password, and a port with no listener. Records are
 * added through the detail dialogs via the dialog's detail hook, which runs whatever detailStep
 * holds, so passwords are stored protected as they would be from the dialog. The message box seam
 * records each box's text in boxes and, at that moment, whether the dialog is enabled and its
 * status text in during. Test selects a row, presses the Test button, waits up to a minute for the
 * dialog to be enabled again and returns the last box text.
 */
#include "SettingsHome.h"

#include "../support/FakeMainWindow.h"
#include "app/settings/ListRows.h"
#include "app/settings/frmPubOptions.h"
#include "app/settings/frmPubProxy.h"
#include "app/settings/frmPubSMTP.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/UserSettings.h"
#include "platform/dataprotect/DataProtect.h"
#include "platform/files/StoredFile.h"
#include "platform/ini/IniFile.h"
#include "tests/support/FileObstacles.h"
#include "tests/support/peers/SmtpServer.h"
#include "tests/support/peers/SocksProxy.h"
#include "tests/support/peers/TestCa.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace Tavrel;

namespace {

// Listens on a free local port; the probe closes when it goes out of scope, so the returned port
// has no listener afterwards.
quint16 ClosedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

class OptionsConnection : public SettingsHome {
protected:
    // Checks the test certificate authority once, before any test in the suite runs.
    static void SetUpTestSuite() { ASSERT_TRUE(Peers::TestCa::trusted().isValid()); }

    void SetUp() override {
        SettingsHome::SetUp();
        dialog = std::make_unique<frmPubOptions>(main);
        // Each detail dialog the options dialog opens is passed to detailStep, which a test sets
        // before opening one.
        dialog->SetDetailHook([this](DetailDialog& detail) { detailStep(detail); });
        // While a result box is open: the dialog's state and its status text.
        Platform::MessageBoxSeam::SetHandler([this](Style, const QString&, const QString& text) {
            // Every box is recorded as Information, whatever style it asked for.
            boxes << Box{Style::Information, text};
            during << QString::fromLatin1(dialog->isEnabled() ? "enabled " : "disabled ") +
                          dialog->lbl(14)->text();
            // Every box is answered Ok.
            return Answer::Ok;
        });
    }

    // Adds an account through the detail dialog, so its password is stored protected.
    void AddAccount(quint16 port, const char* security, const QString& password) {
        // The captured arguments are references, so the step must run before AddAccount returns.
        detailStep = [&](DetailDialog& detail) {
            auto& d = static_cast<frmPubSMTP&>(detail);
            d.txt(0)->setText(QStringLiteral("127.0.0.1"));
            d.txt(1)->setText(QString::number(port));
            (QLatin1String(security) == u"T" ? d.opt(2) : d.opt(0))->setChecked(true);
            d.txt(2)->setText(QStringLiteral("user"));
            d.txt(3)->setText(password);
            d.txt(5)->setText(QStringLiteral("desk") + QString::number(port) +
                              QStringLiteral("@example.org"));
            d.SaveAndClose();
        };
        // The step above runs from within this call.
        dialog->menan_Click();
    }

    void AddProxy(quint16 port, const QString& password) {
        detailStep = [&](DetailDialog& detail) {
            auto& d = static_cast<frmPubProxy&>(detail);
            d.txt(0)->setText(QStringLiteral("127.0.0.1"));
            d.txt(1)->setText(QString::number(port));
            d.cbx()->setChecked(true);
            d.txt(2)->setText(QStringLiteral("puser"));
            d.txt(3)->setText(password);
            d.SaveAndClose();
        };
        // Index 0 adds a proxy; the last test calls it with 1 to edit the selected row.
        dialog->sbtProxy_Click(0);
    }

    QString Test(int tab, int row) {
        dialog->sst()->setCurrentIndex(tab);
        // Tab 0 uses lsv(2); any other tab uses lsv(3).
        QTreeWidget* list = dialog->lsv(tab == 0 ? 2 : 3);
        ListRows::SelectOnly(list, list->topLevelItem(row));
        // Cleared so the returned text and during describe this press only.
        boxes.clear();
        during.clear();
        dialog->OptionsButton_Click(15);
        // The test connects off the GUI thread; the dialog is enabled again after its box.
        EXPECT_TRUE(QTest::qWaitFor([this] { return dialog->isEnabled(); }, 60000));
        // The status text is cleared once the test has finished.
        EXPECT_TRUE(dialog->lbl(14)->text().isEmpty());
        // Empty when no box appeared.
        return boxes.isEmpty() ? QString() : boxes.last().text;
    }

    Testing::FakeMainWindow main;
    std::unique_ptr<frmPubOptions> dialog;
    std::function<void(DetailDialog&)> detailStep;
    // One entry per box, e.g. "disabled CONN_SMTP".
    QStringList during;
};

TEST_F(OptionsConnection, AccountTestLogsOnWithTheStoredPasswordAndFailsClearly) {
    Peers::SmtpServerOptions startTls;
    startTls.mode = Peers::SmtpMode::StartTls;
    startTls.authRequired = true;
    Peers::SmtpServer server(startTls);
    ASSERT_TRUE(server.isRunning());
    // Row 0 reaches the server through STARTTLS; row 1 points at a closed port with no security.
    AddAccount(server.port(), "T", QStringLiteral("secret"));
    AddAccount(ClosedPort(), "N", QStringLiteral("secret"));
    // The plain password must not appear in the data file.
    EXPECT_FALSE(Read(Mailcore::DataFolders::Paths().psSMTPFile).contains("secret"));

    EXPECT_EQ(Test(1, 0), QStringLiteral("CONN_SMTP_SUCC"));
    // While the box was open the dialog was disabled and the status showed CONN_SMTP.
    EXPECT_EQ(during, QStringList{QStringLiteral("disabled CONN_SMTP")});
    EXPECT_EQ(Test(1, 1), QStringLiteral("CONN_SMTP_UNSU"));
    EXPECT_EQ(during, QStringList{QStringLiteral("disabled CONN_SMTP")});

    // A key file that cannot be read is named, and no logon is tried without the password.
    const QString key = Platform::DataProtect::KeyFile();
    // Moves the key aside and puts a folder at its path, so the key cannot be read.
    ASSERT_TRUE(QFile::rename(key, key + ".saved"));
    Testing::PutObstacle(key, Testing::Obstacle::Folder);
    // Logon count before the test, to prove no logon was tried.
    const int logons = server.logons();
    EXPECT_TRUE(
        Test(1, 0).endsWith(Platform::StoredFile::Refusal(key, Platform::StoredFile::Kind::Key)));
    EXPECT_EQ(server.logons(), logons);
    Testing::ClearObstacle(key);
    ASSERT_TRUE(QFile::rename(key + ".saved", key));
    EXPECT_EQ(Test(1, 0), QStringLiteral("CONN_SMTP_SUCC"));

    // With no account selected, the Test button asks for one instead of testing.
    dialog->lsv(3)->clearSelection();
    dialog->OptionsButton_Click(15);
    EXPECT_EQ(boxes.last().text, QStringLiteral("NEED_SMTP_T"));
}

// The first account added is the list's only row: the Test button tests it, with no click on
// the row first.
TEST_F(OptionsConnection, TheOnlyAccountJustAddedIsTheOneTested) {
    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->sst()->setCurrentIndex(1);
    AddAccount(server.port(), "N", QStringLiteral("secret"));
    ASSERT_EQ(dialog->lsv(3)->topLevelItemCount(), 1);
    QPushButton* test = dialog->sbt(15);
    // The Test button must be visible on the accounts tab for a mouse click to reach it.
    ASSERT_TRUE(test && test->isVisible());
    QTest::mouseClick(test, Qt::LeftButton);
    // A real click gives no return value to wait on, so the wait needs both a box and the dialog
    // being enabled again.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !boxes.isEmpty() && dialog->isEnabled(); }, 60000));
    EXPECT_EQ(boxes.last().text, QStringLiteral("CONN_SMTP_SUCC"));
}

TEST_F(OptionsConnection, AccountTestGoesThroughTheStoredDefaultProxy) {
    Peers::SmtpServerOptions startTls;
    startTls.mode = Peers::SmtpMode::StartTls;
    startTls.authRequired = true;
    Peers::SmtpServer server(startTls);
    auto proxy =
        std::make_unique<Peers::SocksProxy>(QStringLiteral("puser"), QStringLiteral("ppass"));
    ASSERT_TRUE(server.isRunning() && proxy->isRunning());
    AddProxy(proxy->port(), QStringLiteral("ppass")); // the first becomes the default
    AddProxy(ClosedPort(), QStringLiteral("ppass"));
    AddAccount(server.port(), "T", QStringLiteral("secret"));
    EXPECT_FALSE(Read(Mailcore::DataFolders::Paths().psProxyFile).contains("ppass"));
    // With cbx(0) checked, the account test goes through the default proxy: it fails once that
    // proxy stops, and succeeds again directly once unchecked.
    dialog->cbx(0)->setChecked(true);
    // Another proxy row is selected; the stored default is used all the same.
    ListRows::SelectOnly(dialog->lsv(2), dialog->lsv(2)->topLevelItem(1));
    EXPECT_EQ(Test(1, 0), QStringLiteral("CONN_SMTP_SUCC"));
    // Stops the proxy while the SMTP server keeps running.
    proxy.reset();
    EXPECT_EQ(Test(1, 0), QStringLiteral("CONN_SMTP_UNSU"));
    dialog->cbx(0)->setChecked(false);
    EXPECT_EQ(Test(1, 0), QStringLiteral("CONN_SMTP_SUCC"));
}

TEST_F(OptionsConnection, ProxyTestWithRightAndWrongPassword) {
    Peers::SmtpServer target;
    Peers::SocksProxy proxy(QStringLiteral("puser"), QStringLiteral("ppass"));
    ASSERT_TRUE(target.isRunning() && proxy.isRunning());
    // ProxyTestHost and ProxyTestPort in the user settings point the proxy test at the local SMTP
    // server.
    const QString settings = Mailcore::UserSettings::FilePath();
    QDir().mkpath(QFileInfo(settings).absolutePath());
    Platform::IniFile::Write(settings, QStringLiteral("Settings"), QStringLiteral("ProxyTestHost"),
                             QStringLiteral("127.0.0.1"));
    Platform::IniFile::Write(settings, QStringLiteral("Settings"), QStringLiteral("ProxyTestPort"),
                             QString::number(target.port()));
    AddProxy(proxy.port(), QStringLiteral("ppass"));
    AddProxy(proxy.port(), QStringLiteral("wrong"));
    // Equal address, port and user make the second a duplicate; give it another user.
    ASSERT_EQ(dialog->lsv(2)->topLevelItemCount(), 1);
    EXPECT_EQ(Test(0, 0), QStringLiteral("CONN_PROXY_SUCC"));
    EXPECT_EQ(during, QStringList{QStringLiteral("disabled CONN_PROXY")});
    detailStep = [](DetailDialog& detail) {
        auto& d = static_cast<frmPubProxy&>(detail);
        d.txt(3)->setText(QStringLiteral("wrong"));
        d.SaveAndClose();
    };
    // Stores the wrong password on the selected row.
    dialog->sbtProxy_Click(1);
    // The failure names the web server the proxy was asked to reach.
    EXPECT_EQ(Test(0, 0), QStringLiteral("CONN_PROXY_UNSU\n\nPROXY_TEST_TARGET\n127.0.0.1:") +
                              QString::number(target.port()));
}
