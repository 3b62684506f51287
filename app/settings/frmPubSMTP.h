#pragma once

#include "app/settings/DetailDialog.h"

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace Mailcore {
struct SMTPAccount;
}

namespace Tavrel {

// One SMTP account: a new one ("Add SMTP Account"), or the account of the selected row of the
// options dialog's account list (any other caption). Saving writes the account file and the
// list row; the first account becomes the default.
class frmPubSMTP : public DetailDialog {
    Q_OBJECT
public:
    static constexpr auto AddCaption = "Add SMTP Account";
    static constexpr auto EditCaption = "Edit SMTP Account - ";

    explicit frmPubSMTP(QTreeWidget* accounts, QWidget* parent = nullptr);

    QLineEdit* txt(int index) const { return txt_.at(index); }
    QRadioButton* opt(int index) const { return opt_.at(index); }
    QCheckBox* cbx1() const { return cbx1_; }
    QLabel* lbl(int index) const { return index == 7 ? lbl7_ : lbl8_; }

    // Fills the boxes from a record line in index order, so each box ends with its own field.
    void Fill(const QString& line);

    bool CheckInput();
    bool SaveItem() override;

protected:
    void ResetForAdd() override;

private:
    void txt_Change(int index);
    void cbx1_Click();
    Mailcore::SMTPAccount FromBoxes() const;
    bool Fail(const QString& key, int box, bool selectAll = false);

    QTreeWidget* accounts_;
    std::array<QLineEdit*, 8> txt_{};
    std::array<QRadioButton*, 3> opt_{};
    QCheckBox* cbx1_;
    QLabel* lbl7_;
    QLabel* lbl8_;
};

} // namespace Tavrel
