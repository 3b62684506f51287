#pragma once

#include "app/transfer/TransferDialog.h"
#include "mailcore/data/DataPaths.h"

#include <array>

class QRadioButton;

namespace Tavrel {

// "Import Data": brings the ticked data sets into the data folder from an export or from an
// older version's installation folder. It changes files only; nothing loaded is refreshed.
class frmPubImport : public TransferDialog {
    Q_OBJECT
public:
    static constexpr auto HelpPage = "import-data.htm";

    explicit frmPubImport(Mailcore::DataPaths data, QWidget* parent = nullptr);

    QRadioButton* opt(int index) const { return opt_.at(index); }
    QLineEdit* txt() const { return txt_; }
    QPushButton* sbtOpen() const { return sbtOpen_; }
    QLineEdit* txtv3() const { return txtv3_; }
    QPushButton* sbtv3() const { return sbtv3_; }

private:
    // A folder chooser: its title, the folder the chosen one must hold (or be), the message
    // when it does not, and the box it fills.
    struct Chooser {
        const char* title;
        const char* inner;
        const char* missingKey;
        QLineEdit* box;
    };

    void opt_Click(int index);
    void Choose(const Chooser& chooser);
    void sbtOK_Click() override; // ImportDataSets

    Mailcore::DataPaths data_;
    std::array<QRadioButton*, 2> opt_;
    QLineEdit* txt_;
    QPushButton* sbtOpen_;
    QLineEdit* txtv3_;
    QPushButton* sbtv3_;
};

} // namespace Tavrel
