/*
 * Saves a picture of each of the options dialog's five tabs into the folder named by
 * CORVIMO_SCREENSHOTS, and skips itself when that variable is unset.
 */
#include "SettingsHome.h"

#include "../support/FakeMainWindow.h"
#include "app/settings/frmPubOptions.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/services/CharsetList.h"

#include <QPixmap>
#include <QTabWidget>

// Pictures of the five tabs with records and a bold default on every list, for a person to
// look at: set CORVIMO_SCREENSHOTS to a folder and run under xvfb-run.
TEST_F(SettingsHome, OptionsTabsScreenshots) {
    const QString folder = qEnvironmentVariable("CORVIMO_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "CORVIMO_SCREENSHOTS not set";
    const auto& paths = Mailcore::DataFolders::Paths();
    // Two records go into every list, so each one shows its bold default among other rows.
    Write(paths.psProxyFile, "Socks5\tproxy.lan\t1080\tY\tdesk\t\t/PSEND\r\n"
                             "Socks5\tbackup.lan\t1081\tN\t\t\t/PSEND\r\n");
    Write(paths.psSMTPFile, "smtp.mail.example\t587\tT\tY\tjane\t\tJane Roe\tjane@mail.example"
                            "\tJane Roe\tjane@mail.example\t/SAEND\r\n"
                            "smtp.work.example\t465\tS\tY\tjroe\t\tJane Roe\tjroe@work.example"
                            "\t\t\t/SAEND\r\n");
    Write(paths.psSendersFile,
          "Sales\tsales@shop.example\tshop\r\nSupport\thelp@shop.example\t\r\n");
    Write(paths.psSignsFile, "Formal\t\r\nShort\t\r\n");
    Write(paths.psSignsPath + QStringLiteral("/sign_Formal.dll"),
          "Kind regards,\r\nJane Roe\r\nMail Example Ltd.");
    auto& options = Mailcore::Options::Shared();
    // The defaults are set straight in the shared Options rather than in the options file. Each
    // names the first record of its list, except the sender, which names the second.
    options.psProxyOpt[1] = QStringLiteral("Socks5\tproxy.lan\t1080\tY\tdesk\t\t/PSEND");
    // The SMTP default is the whole first line of the file, without its CRLF.
    options.psSMTPOpt[0] =
        QString::fromUtf8(Read(paths.psSMTPFile)).section(QStringLiteral("\r\n"), 0, 0);
    options.pDefaultSender->DispName(QStringLiteral("Support"));
    options.pDefaultSender->EmailAddr(QStringLiteral("help@shop.example"));
    options.psSignOpt[0] = QStringLiteral("Formal");
    Testing::FakeMainWindow main;
    main.charsets = Mailcore::CharsetList::FromPlatform().HiddenEntries();
    Tavrel::frmPubOptions dialog(main);
    dialog.show();
    // Shows each tab in turn and checks that its grab saves as options-tab0.png through
    // options-tab4.png.
    for (int tab = 0; tab < 5; ++tab) {
        dialog.sst()->setCurrentIndex(tab);
        EXPECT_TRUE(dialog.grab().save(folder + QStringLiteral("/options-tab%1.png").arg(tab)));
    }
}
