#pragma once

#include "app/FlatDialog.h"
#include "app/MainWindowServices.h"
#include "app/templates/PreviewMemory.h"
#include "mailcore/services/TemplateStore.h"

#include <QTimer>

#include <optional>

class QListWidget;
class QPushButton;

namespace Tavrel {

// The templates dialog: in open mode ("Open Template") the user picks a template for the main
// window; in manage mode ("Templates Manager", mentm's Tag "M") templates are deleted and
// renamed with all their files. Every chosen row is previewed in the main window; Close, and
// the title bar's close box, put back what the main window held.
class frmPubTemplates : public FlatDialog {
    Q_OBJECT
public:
    static constexpr auto HelpPage = "templates-manager.htm";

    // queueFile is the scheduler's queue, which follows a rename or a delete, as the journals
    // of its runs beside it do (TemplateStore).
    frmPubTemplates(MainWindowServices& main, const QString& templatesPath, const QString& listFile,
                    const QString& queueFile, QWidget* parent = nullptr);

    bool ManageMode() const { return manage_; }
    QListWidget* lst(int index) const { return index == 0 ? lst0_ : lst1_; }
    QPushButton* sbtOK() const { return sbtOK_; }
    QPushButton* sbtDel() const { return sbtDel_; }
    QPushButton* sbtRename() const { return sbtRename_; }
    QPushButton* sbtClose() const { return sbtClose_; }
    QPushButton* sbtHelp() const { return sbtHelp_; }

    void sbtOK_Click();
    void sbtDel_Click();
    void sbtRename_Click();
    void sbtHelp_Click();
    // Close and the close box restore the main window.
    void reject() override;

protected:
    void OnKey(QKeyEvent* event) override;

private:
    // The stored names, or a box that says why the list cannot be read.
    void ShowStored();
    void Fill(const std::optional<QStringList>& names);
    QStringList Names() const;
    bool HasTemplates() const;
    // Makes the row current in both lists and previews it; a row past the end is the last.
    void PreviewRow(int row);
    // The shown list's current row, once the selection has rested.
    void PreviewCurrent();
    void Arrange();

    MainWindowServices& main_;
    Mailcore::TemplateStore store_;
    PreviewMemory memory_;
    // A row passed over by keys is not loaded into the main window: only the row the
    // selection rests on, as a large body takes the window a while.
    QTimer* rest_;
    bool manage_;
    QListWidget* lst0_;
    QListWidget* lst1_;
    QPushButton* sbtOK_;
    QPushButton* sbtDel_;
    QPushButton* sbtRename_;
    QPushButton* sbtClose_;
    QPushButton* sbtHelp_;
};

} // namespace Tavrel
