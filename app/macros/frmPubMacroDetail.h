#pragma once

#include "app/FlatDialog.h"

class QComboBox;
class QLineEdit;

namespace Tavrel {

class frmPubMacro;

// The macro editor: adds one user macro or changes the manager's selected one. The caption
// alone tells the modes apart: "Add Macro" adds, any other caption edits.
class frmPubMacroDetail : public FlatDialog {
    Q_OBJECT
public:
    static constexpr auto HelpPage = "macro-editor.htm";

    explicit frmPubMacroDetail(frmPubMacro& manager);

    QLineEdit* txtMacro() const { return txtMacro_; }
    QLineEdit* txtString() const { return txtString_; }
    QComboBox* cbbCate() const { return cbbCate_; }
    QPushButton* sbtSA() const { return sbtSA_; }
    QPushButton* sbtSC() const { return sbtSC_; }
    QPushButton* sbtClose() const { return sbtClose_; }
    QPushButton* sbtHelp() const { return sbtHelp_; }

    bool AddMode() const;
    void SetCategory(const QString& category);
    bool ValidateMacro();
    bool SaveMacro();
    // A write failed, or the edited line is no longer in the file: says so with the file's
    // name, shows the stored list, and gives False.
    bool Failed(const QString& key);
    void sbtSA_Click();
    void sbtSC_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString Name() const;
    QString Text() const;

    frmPubMacro& manager_;
    QLineEdit* txtMacro_;
    QLineEdit* txtString_;
    QComboBox* cbbCate_;
    QPushButton* sbtSA_;
    QPushButton* sbtSC_;
    QPushButton* sbtClose_;
    QPushButton* sbtHelp_;
};

} // namespace Tavrel
