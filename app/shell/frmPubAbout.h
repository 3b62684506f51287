#pragma once

#include <QDialog>

#include <array>

class QFrame;
class QLabel;
class QPushButton;

namespace Tavrel {

// The About window: the product, its version and maker, with buttons to support, the product
// page and the manual. It opens nothing itself: it asks for the address to be opened.
class frmPubAbout : public QDialog {
    Q_OBJECT
public:
    static constexpr auto HelpPage = "about.htm";

    // tipsFile: the language file with the window's tool tips.
    explicit frmPubAbout(const QString& tipsFile, QWidget* parent = nullptr);

    QFrame* fra() const { return fra_; }
    QLabel* imgProdLogo() const { return imgProdLogo_; }
    QLabel* imgCompLogo() const { return imgCompLogo_; }
    QLabel* lblVer() const { return lblVer_; }
    QPushButton* sbtMailer() const { return sbtMailer_; }
    QPushButton* sbtWeb() const { return sbtWeb_; }
    QPushButton* sbtHelp() const { return sbtHelp_; }
    QPushButton* sbtClose() const { return sbtClose_; }

    void Form_KeyUp(int KeyCode, Qt::KeyboardModifiers Shift);

Q_SIGNALS:
    void OpenRequested(const QString& address);
    // Contact support: the main window's command.
    void SupportRequested();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Resize();
    void imgProdLogo_Click();
    void imgCompLogo_Click();
    void sbtMailer_Click();
    void sbtWeb_Click();
    void sbtHelp_Click();

    QFrame* fra_;
    QLabel* imgProdLogo_;
    QLabel* imgCompLogo_;
    QLabel* lblVer_;
    QPushButton* sbtMailer_;
    QPushButton* sbtWeb_;
    QPushButton* sbtHelp_;
    QPushButton* sbtClose_;
};

} // namespace Tavrel
