#include "app/recipients/RecipientDialogs.h"

#include "app/MainWindowServices.h"
#include "app/recipients/frmPubPrompt.h"
#include "app/recipients/frmPubSaveRecips.h"
#include "mailcore/data/DataFolders.h"

namespace Tavrel {

void ShowSelectRecipients(MainWindowServices& main, int) {
    (void)main;
}

void ShowSaveRecipients(MainWindowServices& main, int) {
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
