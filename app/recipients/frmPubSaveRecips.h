#pragma once

#include "app/FlatDialog.h"

class QCheckBox;
class QLineEdit;

namespace Tavrel {

class MainWindowServices;

// Saves the message's recipients, by box, into a recipient file; also adds them to the input
// prompts. Stays open after a save.
class frmPubSaveRecips : public FlatDialog {
    Q_OBJECT
public:
    static constexpr auto HelpPage = "save-recipients.htm";

    explicit frmPubSaveRecips(MainWindowServices& main);

    QCheckBox* cbxTo() const { return cbxTo_; }
    QCheckBox* cbxCC() const { return cbxCC_; }
    QCheckBox* cbxBCC() const { return cbxBCC_; }
    QLineEdit* txtFile() const { return txtFile_; }
    QPushButton* sbtChoose() const { return sbtChoose_; }
    QPushButton* sbtSave() const { return sbtSave_; }
    QPushButton* sbtCancel() const { return sbtCancel_; }
    QPushButton* sbtHelp() const { return sbtHelp_; }

    // The entries of the ticked boxes as the writer takes them: To, CC, BCC, joined by ", ".
    QString RecipientText() const;

    void sbtChoose_Click();
    void SaveRecipientsToFile();

private:
    // The first entries, one a line, and how many more there are.
    static QString Named(const QStringList& entries);

    MainWindowServices& main_;
    QCheckBox* cbxTo_;
    QCheckBox* cbxCC_;
    QCheckBox* cbxBCC_;
    QLineEdit* txtFile_;
    QPushButton* sbtChoose_;
    QPushButton* sbtSave_;
    QPushButton* sbtCancel_;
    QPushButton* sbtHelp_;
};

} // namespace Tavrel
