#pragma once

#include "mailcore/sending/MessageFields.h"
#include "mailcore/sending/SendHost.h"

#include <QTextStream>

// A send host without windows: every box, status text and progress text is printed as one
// line on standard output; a Cancel can be asked for at a given turn of a one-by-one run.
class ConsoleHost : public Mailcore::SendHost, private Mailcore::ProgressView {
public:
    ConsoleHost(const Mailcore::MessageFields& fields, QString mode, int cancelAtTurn);

    QString Mode() const override { return mode_; }
    QString Subject() override { return fields_.Subject; }
    QString Content() override { return fields_.Content; }
    void ShowMessage(Style style, const QString& text) override;
    void ShowOptions(OptionsTab tab) override;
    void Focus(Field field) override;
    void RecipientsUsed() override {}
    Mailcore::ProgressView& Progress() override { return *this; }
    void SetStatusText(const QString& text) override;
    void ProcessEvents() override;
    bool StopRequested() const override { return stop_; }
    void ClearStop() override { stop_ = false; }
    // Printed as "ASK <question>"; answered yes.
    bool SendUnseenFiles(const QString& question) override;

private:
    bool IsShown() const override { return shown_; }
    void SetShown(bool shown) override { shown_ = shown; }
    void SetCount(const QString& text) override;
    void SetStep(const QString& text) override;
    void Print(const QString& line);

    const Mailcore::MessageFields& fields_;
    QString mode_;
    QString cancelCount_;
    QString count_;
    bool shown_ = false;
    bool stop_ = false;
    QTextStream out_;
};
