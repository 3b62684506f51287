/*
 * Opens each settings, recipients, templates, macro and transfer window in turn and checks that no
 * access-key letter is shared by two controls. The fixture's Expect shows a window and compares
 * the clashes that Testing::WindowClashes reports, joined by newlines, with an empty string,
 * naming the window on failure. The options dialog is checked once per tab, and the templates
 * window twice, with the main window's macros tag empty and then "M".
 */
#include "SettingsHome.h"

#include "../support/AccessKeys.h"
#include "../support/FakeMainWindow.h"
#include "app/macros/frmPubMacro.h"
#include "app/recipients/frmPubPrompt.h"
#include "app/recipients/frmPubSaveRecips.h"
#include "app/recipients/frmPubSelCts.h"
#include "app/settings/frmPubOptions.h"
#include "app/settings/frmPubProxy.h"
#include "app/settings/frmPubSMTP.h"
#include "app/settings/frmPubSender.h"
#include "app/templates/frmPubSchedule.h"
#include "app/templates/frmPubTemplates.h"
#include "app/transfer/frmPubExport.h"
#include "app/transfer/frmPubImport.h"
#include "mailcore/data/DataFolders.h"

#include <QTabWidget>
#include <QTreeWidget>

using namespace Tavrel;

namespace {

// Every window as it shows, on each of its pages: no letter leads to two controls.
class DialogAccessKeys : public SettingsHome {
protected:
    void Expect(QWidget& window, const char* name) {
        window.show();
        // Comparing as std::string prints the full clash list in the failure message.
        EXPECT_EQ(Testing::WindowClashes(&window).join(u'\n').toStdString(), "") << name;
    }
    Testing::FakeMainWindow main;
};

TEST_F(DialogAccessKeys, NoLetterLeadsToTwoControls) {
    const auto& paths = Mailcore::DataFolders::Paths();
    {
        frmPubOptions options(main);
        for (int tab = 0; tab < options.sst()->count(); ++tab) {
            options.sst()->setCurrentIndex(tab);
            Expect(options, qPrintable(QStringLiteral("Options tab %1").arg(tab)));
        }
    }
    QTreeWidget list;
    frmPubSMTP smtp(&list);
    Expect(smtp, "SMTP account");
    frmPubProxy proxy(&list);
    Expect(proxy, "proxy");
    frmPubSender sender(&list);
    Expect(sender, "sender");
    // A new templates window is built for each tag value.
    for (const char* tag : {"", "M"}) {
        main.macrosTag = QLatin1String(tag);
        frmPubTemplates templates(main, paths.psTemplatesPath, paths.psTemplatesFile,
                                  paths.QueuesFile);
        Expect(templates, "templates");
    }
    frmPubSchedule schedule(main, paths.psTemplatesPath, paths.psTemplatesFile, {});
    Expect(schedule, "schedule");
    frmPubPrompt prompt(main, paths.psPromptsFile);
    Expect(prompt, "prompts");
    frmPubMacro macros(nullptr, paths.psMacrosFile);
    Expect(macros, "macros");
    frmPubSelCts select(main);
    Expect(select, "select recipients");
    frmPubSaveRecips save(main);
    Expect(save, "save recipients");
    frmPubExport exportDialog(paths);
    Expect(exportDialog, "export");
    frmPubImport importDialog(paths);
    Expect(importDialog, "import");
}

} // namespace
