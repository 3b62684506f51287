#pragma once

#include "ShellFixture.h"
#include "app/shell/frmPubMain.h"

#include <QLabel>
#include <QStringList>

#include <memory>

namespace Testing {

// A main window whose dialogs only record that they were shown, and whose requests to open an
// address, file or folder are recorded instead of reaching the desktop.
class CommandFixture : public ShellFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A key of the user's settings file.
    static void WriteSetting(const QString& key, const QString& value);
    // Makes the window, after the settings and language files a test wants.
    Tavrel::frmPubMain& Main();
    QAction* Item(const char* key) { return Main().Menus().Item(QLatin1String(key)); }
    QString PanelText() { return Main().Panel(1)->text(); }

    FakeTray tray;
    std::unique_ptr<Tavrel::frmPubMain> main;
    QStringList shown;  // "Options 1", "SaveRecipients 0", ...
    QStringList opened; // the targets handed to the desktop
};

} // namespace Testing
