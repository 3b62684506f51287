#pragma once

#include "mailcore/sending/SendHost.h"

#include <QCoreApplication>
#include <QTextStream>

// A send host with no window, for the send benchmarks: a plain-text merge message, every
// question answered at once and a box's text written to standard error.
namespace Bench {

class SilentProgress : public Mailcore::ProgressView {
public:
    bool IsShown() const override { return shown_; }
    void SetShown(bool shown) override { shown_ = shown; }
    void SetCount(const QString&) override {}
    void SetStep(const QString&) override {}

private:
    bool shown_ = false;
};

class SilentHost : public Mailcore::SendHost {
public:
    QString Mode() const override { return QStringLiteral("M"); }
    QString Subject() override { return QStringLiteral("Hello {Full Name of The Recipient}"); }
    QString Content() override {
        return QStringLiteral("Dear {First Name of The Recipient},\r\nthe monthly news.\r\n");
    }
    void ShowMessage(Style, const QString& text) override { QTextStream(stderr) << text << '\n'; }
    void ShowOptions(OptionsTab) override {}
    void Focus(Field) override {}
    void RecipientsUsed() override {}
    Mailcore::ProgressView& Progress() override { return progress_; }
    void SetStatusText(const QString&) override {}
    void ProcessEvents() override { QCoreApplication::processEvents(); }
    bool StopRequested() const override { return false; }
    void ClearStop() override {}
    Mailcore::SendSettings Settings() override { return {"False", {}, "0"}; }

private:
    SilentProgress progress_;
};

} // namespace Bench
