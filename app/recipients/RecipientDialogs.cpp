/*
 * Opens each recipient dialog modally with its help links hooked up, over the main window's
 * services.
 */
#include "app/recipients/RecipientDialogs.h"

#include "app/MainWindowServices.h"
#include "app/recipients/frmPubPrompt.h"
#include "app/recipients/frmPubSaveRecips.h"
#include "app/recipients/frmPubSelCts.h"
#include "foundation/APIFuns.h"
#include "mailcore/data/DataFolders.h"

namespace Tavrel {

void ShowSelectRecipients(MainWindowServices& main, int) {
    frmPubSelCts dialog(main);
    OpenHelpInBrowser(dialog);
    // With no program for workbooks the desktop says so; the chooser still works from the names.
    QObject::connect(&dialog, &frmPubSelCts::WorkbookOpenRequested, &dialog,
                     [](const QString& path) { Fundal::APIFuns().ExecFile(path, 3); });
    dialog.exec();
}

void ShowSaveRecipients(MainWindowServices& main, int) {
    // Whitespace-only recipient boxes count as blank.
    if (main.RecipientText(0).trimmed().isEmpty() && main.RecipientText(1).trimmed().isEmpty() &&
        main.RecipientText(2).trimmed().isEmpty()) {
        FlatDialog::Inform(QStringLiteral("NEED_RECIP"));
        return;
    }
    frmPubSaveRecips dialog(main);
    OpenHelpInBrowser(dialog);
    dialog.exec();
}

void ShowPromptManager(MainWindowServices& main, int) {
    {
        frmPubPrompt dialog(main, Mailcore::DataFolders::Paths().psPromptsFile);
        OpenHelpInBrowser(dialog);
        dialog.exec();
    }
    main.upsReadPrompts();
}

} // namespace Tavrel
