#pragma once

#include <QString>

#include <functional>

class QKeyEvent;

namespace Platform {

// Every modal message box of the programs goes through here, so a test can answer it and a
// program without a display never blocks on one.
class MessageBoxSeam {
public:
    enum class Style {
        Information,
        Exclamation,
        Critical,
        PlainOk,
        YesNo,
        YesNoCancel,
        OkCancel,
        QuestionOkCancel
    };
    enum class Answer { Ok, Cancel, Yes, No };

    using Handler = std::function<Answer(Style style, const QString& title, const QString& text)>;

    // Shows a box, its text as plain text; without a handler and without a QApplication it answers
    // the default (Ok, or No / Cancel for questions) and shows nothing.
    static Answer Show(Style style, const QString& title, const QString& text);
    // The same box, but a key typed while it shows other than those that answer it (Return,
    // Enter, Escape) is not the box's: typed gets its presses and releases, in order.
    using Typed = std::function<void(const QKeyEvent& key)>;
    static Answer Show(Style style, const QString& title, const QString& text, Typed typed);

    // Installs the handler that answers every box from now on; an empty handler restores the
    // real boxes.
    static void SetHandler(Handler handler);
};

} // namespace Platform
