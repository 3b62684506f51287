#pragma once

#include "app/settings/DetailDialog.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace Mailcore {
struct ProxyServer;
}

namespace Tavrel {

// One SOCKS5 proxy: a new one ("Add Proxy Server") or the current row of the options dialog's
// proxy list. Saving writes proxy.dll and the list row; the first proxy becomes the default.
class frmPubProxy : public DetailDialog {
    Q_OBJECT
public:
    static constexpr auto AddCaption = "Add Proxy Server";
    static constexpr auto EditCaption = "Edit Proxy Server - ";

    explicit frmPubProxy(QTreeWidget* proxies, QWidget* parent = nullptr);

    QComboBox* cbb() const { return cbb_; }
    QLineEdit* txt(int index) const { return txt_.at(index); }
    QCheckBox* cbx() const { return cbx_; }
    QLabel* lbl(int index) const { return lbl_.at(index); }

    // Fills the boxes from a record line; the password in clear.
    void Fill(const QString& line);

    bool CheckInput();
    bool SaveItem() override;

protected:
    void ResetForAdd() override;

private:
    void cbx_Click();
    void txt1_Change();
    Mailcore::ProxyServer FromBoxes() const;
    bool Fail(const QString& key, int box, bool selectAll = false);

    QTreeWidget* proxies_;
    QComboBox* cbb_;
    std::array<QLineEdit*, 4> txt_{};
    std::array<QLabel*, 5> lbl_{};
    QCheckBox* cbx_;
};

} // namespace Tavrel
