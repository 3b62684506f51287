#pragma once

#include "app/transfer/TransferDialog.h"
#include "mailcore/data/DataPaths.h"

#include "mailcore/transfer/TransferResult.h"

#include <array>
#include <atomic>
#include <optional>

class QRadioButton;
class QThread;

namespace Tavrel {

// "Import Data": brings the ticked data sets into the data folder from an export or from an
// older version's installation folder. It changes files only; nothing loaded is refreshed. The
// import runs on a thread of its own, so the dialog keeps answering; closing it (Cancel, the
// close box, the program's exit) stops the import after the template, signature or file in
// hand, and the dialog goes once that is done.
class frmPubImport : public TransferDialog {
    Q_OBJECT
public:
    static constexpr auto HelpPage = "import-data.htm";

    explicit frmPubImport(Mailcore::DataPaths data, QWidget* parent = nullptr);
    // An import still going is stopped and waited for: the step in hand ends.
    ~frmPubImport() override;

    // From the question's Yes until the import has ended.
    bool Importing() const { return import_ != nullptr; }
    void done(int result) override;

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
    // The controls that start or change an import take no input while one runs.
    void SetRunning(bool running);
    // On the dialog's thread, once the import's thread has ended.
    void Imported();

    Mailcore::DataPaths data_;
    std::array<QRadioButton*, 2> opt_;
    QLineEdit* txt_;
    QPushButton* sbtOpen_;
    QLineEdit* txtv3_;
    QPushButton* sbtv3_;
    QThread* import_ = nullptr;
    std::atomic<bool> stop_{false};
    Mailcore::TransferResult result_;
    std::optional<int> closeWith_; // asked to close while the import ran
};

} // namespace Tavrel
