/*
 * Prints each host callback as one tagged line on standard output (BOX, ASK, OPTIONS, FOCUS,
 * STATUS, COUNT, STEP, CANCEL). SetCount keeps the latest count text, and ProcessEvents compares
 * it with the cancel prefix to raise the stop flag.
 */
#include "tests/driver/ConsoleHost.h"

#include <QCoreApplication>

ConsoleHost::ConsoleHost(const Mailcore::MessageFields& fields, QString mode, int cancelAtTurn)
    : fields_(fields), mode_(std::move(mode)), out_(stdout) {
    // Turn 3 gives the prefix "Sending 3/", which matches "Sending 3/10" but not "Sending 30/40";
    // zero or less leaves it empty and never cancels.
    if (cancelAtTurn > 0)
        cancelCount_ = QStringLiteral("Sending %1/").arg(cancelAtTurn);
}

void ConsoleHost::ShowMessage(Style style, const QString& text) {
    Print(QStringLiteral("BOX %1 %2").arg(int(style)).arg(text));
}

bool ConsoleHost::SendUnseenFiles(const QString& question) {
    Print(u"ASK " + question);
    return true;
}

void ConsoleHost::ShowOptions(OptionsTab tab) {
    Print(QStringLiteral("OPTIONS %1").arg(int(tab)));
}

void ConsoleHost::Focus(Field field) {
    Print(QStringLiteral("FOCUS %1").arg(int(field)));
}

void ConsoleHost::SetStatusText(const QString& text) {
    Print(u"STATUS " + text);
}

// A Cancel clicked while the chosen turn lets waiting events run.
void ConsoleHost::ProcessEvents() {
    QCoreApplication::processEvents();
    // Matching repeats on every call during that turn, so CANCEL may print more than once; stop_
    // stays set until ClearStop.
    if (!cancelCount_.isEmpty() && count_.startsWith(cancelCount_)) {
        Print(QStringLiteral("CANCEL"));
        stop_ = true;
    }
}

void ConsoleHost::SetCount(const QString& text) {
    count_ = text;
    Print(u"COUNT " + text);
}

void ConsoleHost::SetStep(const QString& text) {
    Print(u"STEP " + text);
}

void ConsoleHost::Print(const QString& line) {
    out_ << line << '\n';
    // Flushed per line so a reader sees each line at once and none is lost if the process is
    // killed.
    out_.flush();
}
