#pragma once

#include "app/settings/DetailDialog.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace Mailcore {
struct CustomSender;
}

namespace Tavrel {

// One custom sender: a new one ("Add Custom Sender") or the current row of the options
// dialog's sender list. Saving writes senders.dll and the row; the first becomes the default.
class frmPubSender : public DetailDialog {
    Q_OBJECT
public:
    static constexpr auto AddCaption = "Add Custom Sender";
    static constexpr auto EditCaption = "Edit Custom Sender - ";

    explicit frmPubSender(QTreeWidget* senders, QWidget* parent = nullptr);

    QLineEdit* txtDisp() const { return txtDisp_; }
    QLineEdit* txtEmail() const { return txtEmail_; }
    QLineEdit* txtRemark() const { return txtRemark_; }
    QPushButton* sbt(int index) const { return sbt_.at(index); }

    void Fill(const Mailcore::CustomSender& sender);

    bool CheckInput();
    bool SaveItem() override;
    void sbt_Click(int index);

protected:
    void ResetForAdd() override;

private:
    bool Fail(bool exclamation, const QString& key, QLineEdit* box, bool selectAll);

    QTreeWidget* senders_;
    QLineEdit* txtDisp_;
    QLineEdit* txtEmail_;
    QLineEdit* txtRemark_;
    std::array<QPushButton*, 4> sbt_{};
};

} // namespace Tavrel
