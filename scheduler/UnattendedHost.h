#pragma once

#include "mailcore/sending/ProgressView.h"
#include "mailcore/sending/SendHost.h"

#include <QString>

#include <functional>
#include <utility>

namespace Tavrels {

// The scheduler's side of the shared send steps: no window and no box; the sending log is the
// only report. Its event pump lets waiting timer ticks run, its pause is a plain sleep that a
// stop request cuts short, and the settings are those read at the start of the run. A stop
// request comes from outside (the main program asks the scheduler to end).
class UnattendedHost : public Mailcore::SendHost, private Mailcore::ProgressView {
public:
    // Lets waiting timer ticks run once; called before each one-by-one mail.
    using Pump = std::function<void()>;
    // The pause before a one-by-one mail, in milliseconds.
    using Sleep = std::function<void(int)>;
    // True once the scheduler has been asked to end.
    using Stop = std::function<bool()>;

    UnattendedHost(Pump pump, Sleep sleep, Stop stop = {});

    // The run's options and the current template's subject and content before macros.
    void Begin(const Mailcore::SendSettings& settings);
    void Template(const QString& subject, const QString& content);
    // While set, the delivery stops too once gone says its template was deleted.
    void Watch(Stop gone, Stop deleted = {}) {
        gone_ = std::move(gone);
        deleted_ = std::move(deleted);
    }

    QString Mode() const override;
    QString Subject() override { return subject_; }
    QString Content() override { return content_; }
    void ShowMessage(Style, const QString&) override {}
    void ShowOptions(OptionsTab) override {}
    void Focus(Field) override {}
    void RecipientsUsed() override {}
    Mailcore::ProgressView& Progress() override { return *this; }
    void SetStatusText(const QString&) override {}
    void ProcessEvents() override { pump_(); }
    bool StopRequested() const override { return (stop_ && stop_()) || (gone_ && gone_()); }
    bool Withdrawn() const override { return deleted_ && deleted_(); }
    void ClearStop() override {}
    Mailcore::SendSettings Settings() override { return settings_; }
    void Wait(int milliseconds) override;
    // The pause is not announced: nothing runs between the pump and the next mail.
    void ShowPause(const QString&) override {}

private:
    bool IsShown() const override { return false; }
    void SetShown(bool) override {}
    void SetCount(const QString&) override {}
    void SetStep(const QString&) override {}

    Pump pump_;
    Sleep sleep_;
    Stop stop_;
    Stop gone_;
    Stop deleted_;
    Mailcore::SendSettings settings_;
    QString subject_;
    QString content_;
};

} // namespace Tavrels
