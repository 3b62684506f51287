#pragma once

#include "mailcore/sending/SendHost.h"

namespace Tavrel {

class DialogOpener;
class MainWindowServices;
class frmPubProgress;

// The main window's part in a manual send: it reads the subject and the body from the window
// at each turn, answers with boxes, puts the focus on a refused field, stores the recipients
// in the input prompts, shows the progress window and the sending text in status panel 1,
// and lets the window's events run while the send waits, so Cancel is seen.
class MainSendHost : public Mailcore::SendHost {
public:
    MainSendHost(MainWindowServices& main, DialogOpener& dialogs, frmPubProgress& progress);

    QString Mode() const override { return QStringLiteral("M"); }
    QString Subject() override;
    // The plain body from utbContent, the rich one as the HTML editor's whole document.
    QString Content() override;
    void ShowMessage(Style style, const QString& text) override;
    void ShowOptions(OptionsTab tab) override;
    void Focus(Field field) override;
    void RecipientsUsed() override;
    Mailcore::ProgressView& Progress() override;
    void SetStatusText(const QString& text) override;
    void ProcessEvents() override;
    bool StopRequested() const override { return stop_; }
    void ClearStop() override { stop_ = false; }
    // As Cancel does: the run stops before its next recipient.
    void RequestStop() { stop_ = true; }
    // The pause between one-by-one messages keeps the window alive.
    void Wait(int milliseconds) override;
    // A Yes/No/Cancel box: Yes takes up, No sends to all, anything else sends nothing.
    Resume AskResume(const QString& question) override;
    // A Yes/No box; anything but Yes sends nothing.
    bool SendUnseenFiles(const QString& question) override;

private:
    MainWindowServices& main_;
    DialogOpener& dialogs_;
    frmPubProgress& progress_;
    bool stop_ = false;
};

} // namespace Tavrel
