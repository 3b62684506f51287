#include "app/sending/frmPubProgress.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>

namespace Tavrel {

namespace {

// Design positions are in twips; 15 twips make one pixel at 96 dpi.
QRect FromTwips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

constexpr int Margin = 90;

} // namespace

frmPubProgress::frmPubProgress(QWidget* parent)
    : QWidget(parent, Qt::Window), lblQty_(new QLabel(this)), lblProg_(new QLabel(this)),
      sbtHelp_(new QPushButton(QStringLiteral("Help"), this)),
      sbtCancel_(new QPushButton(QStringLiteral("Cancel"), this)) {
    setWindowTitle(QStringLiteral("Sending Progress"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    lblQty_->setFont(tahoma);
    lblProg_->setFont(tahoma);
    const QRect cancel = FromTwips(5850, 90, 885, 360);
    const QRect help = FromTwips(4905, 90, 855, 360);
    sbtHelp_->setGeometry(help);
    sbtCancel_->setGeometry(cancel);
    // The labels grow with their texts: the count up to Help, the step up to the window's edge.
    const QRect qty = FromTwips(90, 90, 1230, 195);
    lblQty_->setGeometry(qty.left(), qty.top(), help.left() - qty.left(), qty.height());
    const QRect prog = FromTwips(90, 375, 45, 195);
    lblProg_->setGeometry(prog.left(), prog.top(), cancel.right() - prog.left(), prog.height());
    // The window is fitted to its controls; a size the user drags is undone.
    setFixedSize(cancel.right() + 1 + Margin / 15, prog.bottom() + 1 + Margin / 15);
    Unload();
    connect(sbtCancel_, &QPushButton::clicked, this, &frmPubProgress::sbtCancel_Click);
    connect(sbtHelp_, &QPushButton::clicked, this, &frmPubProgress::sbtHelp_Click);
}

bool frmPubProgress::IsShown() const {
    return isVisible();
}

void frmPubProgress::SetShown(bool shown) {
    const QWidget* owner = owner_ ? owner_.data() : parentWidget();
    if (shown && !isVisible() && owner)
        move(owner->geometry().center() - QPoint(width() / 2, height() / 2));
    setVisible(shown);
}

void frmPubProgress::SetCount(const QString& text) {
    lblQty_->setText(text);
}

void frmPubProgress::SetStep(const QString& text) {
    lblProg_->setText(text);
}

void frmPubProgress::sbtCancel_Click() {
    Q_EMIT Cancelled();
    Unload();
}

void frmPubProgress::sbtHelp_Click() {
    Q_EMIT HelpRequested(QString::fromLatin1(HelpPage));
}

void frmPubProgress::Unload() {
    hide();
    lblQty_->setText(QString::fromLatin1(IdleCount));
    lblProg_->clear();
}

} // namespace Tavrel
