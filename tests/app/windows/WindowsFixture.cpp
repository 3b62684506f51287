/*
 * Prepares each test's data and main window: SetUp initialises the data folders, writes one
 * account line to the SMTP file and names that same line as the default account in the options
 * file, loads the options, points tips at the language folder and installs the recording box
 * handler. Main() creates, loads and shows the window on first call and returns the same one until
 * TearDown, which destroys it before clearing the handler and resetting pblnRestorePos.
 */
#include "WindowsFixture.h"

#include "app/shell/RestorePos.h"
#include "app/shell/frmPubMain.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "platform/ini/IniFile.h"

#include <QFile>
#include <QTest>

namespace Testing {

namespace {

constexpr auto Account = "smtp.example.com\t25\t\tN\t\t\tAnnabel Example\tannabel@example.com";

} // namespace

void WindowsFixture::SetUp() {
    ASSERT_TRUE(Mailcore::DataFolders::InitDataFolders());
    const auto& paths = Mailcore::DataFolders::Paths();
    QFile accounts(paths.psSMTPFile);
    ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
    // One line, ended by CR LF.
    accounts.write(QByteArray(Account) + "\r\n");
    accounts.close();
    WriteOption(QStringLiteral("SMTP Account"), QStringLiteral("Default"),
                QString::fromLatin1(Account));
    // Loaded only after the option is written, so the default account is part of what gets loaded.
    Mailcore::Options::Shared().LoadAtStartup();
    Mailcore::Tips::Folder(QStringLiteral(CORVIMO_LANG_DIR));
    RecordBoxes();
}

void WindowsFixture::RecordBoxes() {
    Platform::MessageBoxSeam::SetHandler(
        [this](Platform::MessageBoxSeam::Style, const QString&, const QString& text) {
            boxes << text;
            return Platform::MessageBoxSeam::Answer::No;
        });
}

void WindowsFixture::TearDown() {
    // The window goes first, while the handler still records, so boxes raised as it closes are
    // caught, not shown.
    main_.reset();
    Platform::MessageBoxSeam::SetHandler({});
    Tavrel::pblnRestorePos = false;
}

Tavrel::frmPubMain& WindowsFixture::Main() {
    if (!main_) {
        main_ = std::make_unique<Tavrel::frmPubMain>();
        // Form_Load runs before show.
        main_->Form_Load();
        main_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    }
    return *main_;
}

void WindowsFixture::WriteOption(const QString& section, const QString& key,
                                 const QString& value) const {
    Platform::IniFile::Write(Mailcore::DataFolders::Paths().psOptionsFile, section, key, value);
}

} // namespace Testing
