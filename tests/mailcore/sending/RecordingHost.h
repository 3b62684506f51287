#pragma once

#include "mailcore/sending/SendHost.h"
#include "tests/mailcore/sending/QtPrinters.h"

#include <QStringList>

#include <functional>

namespace MailcoreTest {

// A progress window that remembers what it was told.
class RecordingProgress : public Mailcore::ProgressView {
public:
    bool IsShown() const override { return shown; }
    void SetShown(bool on) override {
        shown = on;
        events << (on ? QStringLiteral("show") : QStringLiteral("hide"));
    }
    void SetCount(const QString& text) override {
        count = text;
        events << u"count:" + text;
    }
    void SetStep(const QString& text) override {
        step = text;
        events << u"step:" + text;
    }

    bool shown = false;
    QString count = QString::fromLatin1(IdleCount);
    QString step;
    QStringList events;
};

// A host that records every box, question, focus move, options dialog, status text and pause,
// and can ask for a stop from inside its event pump.
class RecordingHost : public Mailcore::SendHost {
public:
    QString Mode() const override { return mode; }
    QString Subject() override { return subject; }
    QString Content() override { return content; }
    void ShowMessage(Style style, const QString& text) override {
        boxes << QStringLiteral("%1:%2").arg(int(style)).arg(text);
        if (onBox)
            onBox();
    }
    void ShowOptions(OptionsTab tab) override { options << int(tab); }
    void Focus(Field field) override { focus << int(field); }
    void RecipientsUsed() override { ++recipientsUsed; }
    Mailcore::ProgressView& Progress() override { return progress; }
    void SetStatusText(const QString& text) override { status << text; }
    void ProcessEvents() override {
        ++pumps;
        if (onPump)
            onPump(pumps);
    }
    bool StopRequested() const override { return stop; }
    void ClearStop() override { stop = false; }
    void Wait(int milliseconds) override { waits << milliseconds; }
    Resume AskResume(const QString& question) override {
        questions << question;
        return resume;
    }
    bool SendUnseenFiles(const QString& question) override {
        questions << question;
        return sendUnseen;
    }

    QString mode = QStringLiteral("M");
    QString subject;
    QString content;
    bool stop = false;
    Resume resume = Resume::TakeUp;
    bool sendUnseen = true;
    std::function<void(int)> onPump;
    std::function<void()> onBox;

    QStringList boxes;
    QList<int> options;
    QList<int> focus;
    QStringList status;
    QList<int> waits;
    QStringList questions;
    int recipientsUsed = 0;
    int pumps = 0;
    RecordingProgress progress;
};

} // namespace MailcoreTest
