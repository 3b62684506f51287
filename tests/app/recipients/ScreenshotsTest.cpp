/*
 * Saves a picture of each of six recipient and macro dialogs, filled with sample data, into a
 * folder named by an environment variable, and skips the test when it is unset. Each dialog is
 * shown, given time to lay out and paint, then grabbed to a PNG file. The tips folder is pointed
 * at the build's own tips file instead of the key-named one the base class writes, so the pictures
 * show the program's texts.
 */
#include "app/macros/frmPubMacro.h"
#include "app/macros/frmPubMacroDetail.h"
#include "app/recipients/SortedList.h"
#include "app/recipients/frmPubPrompt.h"
#include "app/recipients/frmPubSaveRecips.h"
#include "app/recipients/frmPubSelCts.h"
#include "app/recipients/frmPubSelSheets.h"
#include "mailcore/data/Tips.h"
#include "mailcore/services/MacroStore.h"
#include "tests/app/recipients/DialogTestBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

// Set CORVIMO_DIALOG_SHOTS to a folder to look at the six dialogs, filled, with the program's
// own tips file (run under a display, e.g. xvfb-run).
class ScreenshotsTest : public Testing::DialogTest {};

void Shoot(QWidget& dialog, const QString& file) {
    dialog.show();
    QElapsedTimer shown;
    shown.start();
    // Events are processed for 300 ms in slices of up to 50 ms so layout and painting finish
    // before the grab; a failed save fails the test.
    while (shown.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(dialog.grab().save(file));
}

TEST_F(ScreenshotsTest, TheSixDialogsFilled) {
    const QString folder = qEnvironmentVariable("CORVIMO_DIALOG_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "CORVIMO_DIALOG_SHOTS not set";
    // This overrides the folder SetUp set; TearDown still clears it afterwards.
    Mailcore::Tips::Folder(QStringLiteral(CORVIMO_BIN_DIR));
    main.recipients = {"Ann Lee <ann@example.com>", "bob@example.com", ""};
    main.prompts = {"Ann Lee <ann@example.com>", "bob@example.com", "Cy Young <cy@example.org>"};

    Tavrel::frmPubSelCts select(main);
    select.lstAll()->AddRows({"Ann Lee <ann@example.com>", "Bob Stone <bob@example.com>",
                              "Cy Young <cy@example.org>", "bonly@example.com"});
    select.lstTo()->AddRows({"Ann Lee <ann@example.com>"});
    select.lstCC()->AddRows({"Bob Stone <bob@example.com>"});
    select.sttPrompt()->setText("Adding Cy Young <cy@example.org>...");
    Shoot(select, folder + "/frmPubSelCts.png");

    Tavrel::frmPubSelSheets sheets(nullptr, {"Team", "Team2", "Suppliers"});
    Shoot(sheets, folder + "/frmPubSelSheets.png");

    Tavrel::frmPubSaveRecips save(main);
    Shoot(save, folder + "/frmPubSaveRecips.png");

    Tavrel::frmPubPrompt prompt(main, Path("prompts.dll"));
    Shoot(prompt, folder + "/frmPubPrompt.png");

    // A user macro is appended to the defaults so the manager shows a user row next to the
    // built-ins.
    WriteAll(Path("macros.dll"), (Mailcore::MacroStore::DefaultLines().join("\r\n") +
                                  "\r\n{Company}\tZelo Ltd.\tOther Information\tU\r\n")
                                     .toUtf8());
    Tavrel::frmPubMacro macros(nullptr, Path("macros.dll"));
    Shoot(macros, folder + "/frmPubMacro.png");

    // The editor is set up by hand as an edit of that user macro, with its title, fields and
    // category.
    Tavrel::frmPubMacroDetail detail(macros);
    detail.setWindowTitle("Edit Macro - {Company}");
    detail.txtMacro()->setText("{Company}");
    detail.txtString()->setText("Zelo Ltd.");
    detail.SetCategory("Other Information");
    Shoot(detail, folder + "/frmPubMacroDetail.png");
}

} // namespace
