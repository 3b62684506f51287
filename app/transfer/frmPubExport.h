#pragma once

#include "app/transfer/TransferDialog.h"
#include "mailcore/data/DataPaths.h"

class QLabel;

namespace Tavrel {

// "Export Data": copies the ticked data sets into KorbData in a folder the user chooses. It only
// reads the data folder.
class frmPubExport : public TransferDialog {
    Q_OBJECT
public:
    static constexpr auto HelpPage = "export-data.htm";

    explicit frmPubExport(Mailcore::DataPaths data, QWidget* parent = nullptr);

    QLabel* lbl() const { return lbl_; }
    QLineEdit* txt() const { return txt_; }
    QPushButton* sbtOpen() const { return sbtOpen_; }

private:
    void sbtOpen_Click();
    void sbtOK_Click() override; // ExportDataSets

    Mailcore::DataPaths data_;
    QLabel* lbl_;
    QLineEdit* txt_;
    QPushButton* sbtOpen_;
};

} // namespace Tavrel
