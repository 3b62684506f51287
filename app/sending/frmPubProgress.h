#pragma once

#include "mailcore/sending/ProgressView.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace Tavrel {

// The sending progress window: the count of a one-by-one run, the current step, Cancel and
// Help. It lives as long as the program; Cancel only hides it and resets its texts, so a send
// that still uses it never meets a deleted window.
class frmPubProgress : public QWidget, public Mailcore::ProgressView {
    Q_OBJECT
public:
    static constexpr auto HelpPage = "sending-progress.htm";

    explicit frmPubProgress(QWidget* parent = nullptr);

    QLabel* lblQty() const { return lblQty_; }
    QLabel* lblProg() const { return lblProg_; }
    QPushButton* sbtHelp() const { return sbtHelp_; }
    QPushButton* sbtCancel() const { return sbtCancel_; }

    // The window opens over the middle of this window (the main window).
    void SetOwner(const QWidget* owner) { owner_ = owner; }

    bool IsShown() const override;
    void SetShown(bool shown) override;
    void SetCount(const QString& text) override;
    void SetStep(const QString& text) override;

Q_SIGNALS:
    // Cancel asks the running one-by-one send to stop before its next recipient.
    void Cancelled();
    void HelpRequested(const QString& page);

private:
    void sbtCancel_Click();
    void sbtHelp_Click();
    void Unload();

    QPointer<const QWidget> owner_;

    QLabel* lblQty_;
    QLabel* lblProg_;
    QPushButton* sbtHelp_;
    QPushButton* sbtCancel_;
};

} // namespace Tavrel
