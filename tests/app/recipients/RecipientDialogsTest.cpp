/*
 * Opens dialogs through the program's registry over the fake main window, closing each as soon as
 * it is up, and checks the work each opener does around its dialog, read from the prompter and the
 * fake window's counters.
 */
#include "app/DialogRegistry.h"
#include "tests/app/recipients/DialogTestBase.h"

#include <QApplication>
#include <QTimer>

using Tavrel::Dialog;

namespace {

class RecipientDialogsTest : public Testing::DialogTest {
protected:
    // Shows the dialog through the program's registry and closes it as soon as it is up.
    void ShowAndClose(Dialog dialog) {
        Tavrel::DialogRegistry registry(main);
        Tavrel::RegisterDialogs(registry);
        ASSERT_TRUE(registry.Available(dialog));
        // Queued with zero delay, the close runs once Show's modal dialog processes events, so
        // Show can return.
        QTimer::singleShot(0, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        registry.Show(dialog);
    }
};

TEST_F(RecipientDialogsTest, OpenersRunTheirStepsAroundTheDialogs) {
    ShowAndClose(Dialog::SaveRecipients);
    EXPECT_EQ(prompter.Take(), QStringList{"Information: NEED_RECIP"});
    ShowAndClose(Dialog::PromptManager);
    EXPECT_EQ(main.promptReads, 1);
    ShowAndClose(Dialog::Macros);
    EXPECT_EQ(main.macroMenuRebuilds, 1);
    // With a recipient in the third field, saving recipients no longer shows NEED_RECIP.
    main.recipients[2] = "bcc@example.com";
    ShowAndClose(Dialog::SaveRecipients);
    ShowAndClose(Dialog::SelectRecipients);
    EXPECT_TRUE(prompter.Take().isEmpty());
}

} // namespace
