/*
 * Builds the About dialog by hand, with fixed pixel geometry inside one framed panel and each
 * control named through ControlName. Clicks and keys become signals: the logos and the Support,
 * Home Page and Help buttons emit OpenRequested with a HelpAddresses address, or SupportRequested,
 * and Close rejects the dialog. The dialog's size is fixed to the frame plus Margin on every side.
 */
#include "app/shell/frmPubAbout.h"

#include "app/Version.h"
#include "app/shell/HelpAddresses.h"
#include "foundation/ControlName.h"
#include "foundation/GenFuns.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace Tavrel {

namespace {

using Fundal::ControlName;

// 90 twips: the window ends this far right of and below its frame.
constexpr int Margin = 6;

QLabel* Text(QWidget* parent, const QString& text, const QRect& at, const char* name,
             int index = -1) {
    auto* label = ControlName::Named(new QLabel(text, parent), name, index);
    label->setGeometry(at);
    return label;
}

// The label has no text, only the style's standard icon scaled to the label's size. The pointing
// cursor marks it as clickable; its clicks arrive through eventFilter.
QLabel* Logo(QWidget* parent, QStyle::StandardPixmap picture, const QRect& at, const char* name) {
    auto* logo = Text(parent, {}, at, name);
    logo->setPixmap(QApplication::style()->standardIcon(picture).pixmap(at.size()));
    logo->setCursor(Qt::PointingHandCursor);
    return logo;
}

QPushButton* Button(QWidget* parent, const char* caption, int left, const char* name) {
    auto* button = ControlName::Named(new QPushButton(QLatin1String(caption), parent), name);
    // Without auto-default, Enter does not press whichever button holds the focus.
    button->setAutoDefault(false);
    // All four buttons share one row; only their left edge differs, 92 pixels apart.
    button->setGeometry(left, 196, 84, 26);
    return button;
}

} // namespace

frmPubAbout::frmPubAbout(const QString& tipsFile, QWidget* parent)
    : QDialog(parent), fra_(ControlName::Named(new QFrame(this), "fra")) {
    setObjectName(QStringLiteral("frmPubAbout"));
    setWindowTitle(QStringLiteral("About Corvimo"));
    fra_->setFrameShape(QFrame::StyledPanel);
    fra_->setGeometry(Margin, Margin, 376, 232);
    imgProdLogo_ = Logo(fra_, QStyle::SP_FileDialogInfoView, {16, 16, 64, 64}, "imgProdLogo");
    // Both "Label1" labels share one name and are told apart by index 0 and 1.
    QLabel* name = Text(fra_, QStringLiteral("Corvimo"), {96, 14, 264, 34}, "Label1", 0);
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    name->setFont(big);
    Text(fra_, QStringLiteral("Member of Zelo Brenvik"), {96, 50, 264, 20}, "Label1", 1);
    lblVer_ = Text(fra_, Version::Text(), {96, 72, 264, 20}, "lblVer");
    QLabel* notice = Text(fra_,
                          QStringLiteral("Copyright \u00a9 Zelo Brenvik. This program sends mail "
                                         "only through the accounts you set up."),
                          {16, 104, 344, 40}, "Label3");
    notice->setWordWrap(true);
    imgCompLogo_ = Logo(fra_, QStyle::SP_DirHomeIcon, {16, 150, 32, 32}, "imgCompLogo");
    sbtMailer_ = Button(fra_, "Support", 8, "sbtMailer");
    sbtWeb_ = Button(fra_, "Home Page", 100, "sbtWeb");
    sbtHelp_ = Button(fra_, "Help", 192, "sbtHelp");
    sbtClose_ = Button(fra_, "Close", 284, "sbtClose");

    // A QLabel has no clicked signal, so the dialog watches the logos' mouse events itself.
    imgProdLogo_->installEventFilter(this);
    imgCompLogo_->installEventFilter(this);
    connect(sbtMailer_, &QPushButton::clicked, this, &frmPubAbout::sbtMailer_Click);
    connect(sbtWeb_, &QPushButton::clicked, this, &frmPubAbout::sbtWeb_Click);
    connect(sbtHelp_, &QPushButton::clicked, this, &frmPubAbout::sbtHelp_Click);
    connect(sbtClose_, &QPushButton::clicked, this, &QDialog::reject);

    // Runs only after every control has been built and named.
    Fundal::GenFuns().SetTip(this, tipsFile);
    Form_Resize();
}

void frmPubAbout::Form_Resize() {
    // The right edge is the left edge plus the width, minus 1, hence the +1: 6 + 376 + 6 gives 388
    // wide, and 6 + 232 + 6 gives 244 high.
    setFixedSize(fra_->geometry().right() + 1 + Margin, fra_->geometry().bottom() + 1 + Margin);
}

void frmPubAbout::Form_KeyUp(int KeyCode, Qt::KeyboardModifiers Shift) {
    // The keypad flag is cleared before the exact comparisons. Alt+H and Alt+F fire only with Alt
    // alone, while F1 fires with any modifiers.
    Shift.setFlag(Qt::KeypadModifier, false);
    if (KeyCode == Qt::Key_F1)
        sbtHelp_Click();
    else if (KeyCode == Qt::Key_H && Shift == Qt::AltModifier)
        sbtWeb_Click();
    else if (KeyCode == Qt::Key_F && Shift == Qt::AltModifier)
        sbtMailer_Click();
}

void frmPubAbout::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat releases are skipped so a held key acts once. The base handler still sees every
    // release.
    if (!event->isAutoRepeat())
        Form_KeyUp(event->key(), event->modifiers());
    QDialog::keyReleaseEvent(event);
}

bool frmPubAbout::eventFilter(QObject* watched, QEvent* event) {
    // The click is taken on the release of any mouse button.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == imgProdLogo_)
            imgProdLogo_Click();
        else if (watched == imgCompLogo_)
            imgCompLogo_Click();
    }
    // The event is passed on, not consumed, so the labels still receive it.
    return QDialog::eventFilter(watched, event);
}

// The product logo and the Home Page button request the same address.
void frmPubAbout::imgProdLogo_Click() {
    Q_EMIT OpenRequested(HelpAddresses::ProductPage());
}

void frmPubAbout::imgCompLogo_Click() {
    Q_EMIT OpenRequested(HelpAddresses::Maker());
}

void frmPubAbout::sbtMailer_Click() {
    Q_EMIT SupportRequested();
}

void frmPubAbout::sbtWeb_Click() {
    Q_EMIT OpenRequested(HelpAddresses::ProductPage());
}

void frmPubAbout::sbtHelp_Click() {
    // Asks for the manual's page for this dialog, named by HelpPage.
    Q_EMIT OpenRequested(HelpAddresses::Manual(QLatin1String(HelpPage)));
}

} // namespace Tavrel
