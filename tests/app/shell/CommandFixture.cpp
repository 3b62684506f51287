/*
 * Gives each test a main window that is built on first use, with every dialog in the table below
 * registered to a recorder that appends "name page" to shown, and with each OpenRequested target
 * appended to opened. The settings file is deleted before and after every test, so a test sees
 * only the keys it writes itself.
 */
#include "CommandFixture.h"

#include "mailcore/data/UserSettings.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace Testing {

namespace {

// Pairs each dialog with the name the recorder puts in front of the page number.
constexpr std::pair<Tavrel::Dialog, const char*> DialogNames[] = {
    {Tavrel::Dialog::Options, "Options"},
    {Tavrel::Dialog::SelectRecipients, "SelectRecipients"},
    {Tavrel::Dialog::SaveRecipients, "SaveRecipients"},
    {Tavrel::Dialog::PromptManager, "PromptManager"},
    {Tavrel::Dialog::Macros, "Macros"},
    {Tavrel::Dialog::Templates, "Templates"},
    {Tavrel::Dialog::Schedule, "Schedule"},
    {Tavrel::Dialog::Export, "Export"},
    {Tavrel::Dialog::Import, "Import"}};

} // namespace

void CommandFixture::SetUp() {
    ShellFixture::SetUp();
    // Deleting the file here keeps keys written by an earlier test from reaching this one.
    QFile::remove(Mailcore::UserSettings::FilePath());
}

void CommandFixture::TearDown() {
    // The window is dropped first, so it no longer exists when its settings file is deleted and
    // the base fixture tears down.
    main.reset();
    QFile::remove(Mailcore::UserSettings::FilePath());
    ShellFixture::TearDown();
}

void CommandFixture::WriteSetting(const QString& key, const QString& value) {
    // The settings folder may not exist yet; it is created so the write has somewhere to put the
    // file.
    QDir().mkpath(QFileInfo(Mailcore::UserSettings::FilePath()).absolutePath());
    Platform::IniFile::Write(Mailcore::UserSettings::FilePath(),
                             QLatin1String(Mailcore::UserSettings::Section), key, value);
}

Tavrel::frmPubMain& CommandFixture::Main() {
    // The window is made only once, on the first call, so settings written before that call are
    // the ones it starts with.
    if (main)
        return *main;
    // The window takes the fixture's tray, so no real tray icon is involved.
    main = std::make_unique<Tavrel::frmPubMain>(&tray);
    for (const auto& [dialog, name] : DialogNames)
        main->Dialogs().Register(
            dialog, [this, name = name](Tavrel::MainWindowServices&, int page) {
                shown << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(page);
            });
    // Command states are recomputed after registration, so commands whose dialog is now available
    // become enabled.
    main->UpdateCommandStates();
    QObject::connect(main.get(), &Tavrel::frmPubMain::OpenRequested,
                     [this](const QString& target) { opened << target; });
    return *main;
}

} // namespace Testing
