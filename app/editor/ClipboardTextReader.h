#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>

namespace Tavrel {

// The text that another program holds on the X clipboard, read on an X connection and a
// thread of our own: a large text crosses in seconds, and the window goes on meanwhile.
class ClipboardTextReader {
public:
    enum class Outcome {
        Text,        // the text, for the page to paste as plain text
        Rich,        // HTML, pictures or files too: the page's own paste takes them
        Unread,      // text offered but not handed over in time
        Nothing,     // no text to paste
        Unavailable, // no X display to ask
    };
    struct Result {
        Outcome What = Outcome::Nothing;
        QString Text;
    };
    using Stop = std::shared_ptr<std::atomic_bool>;

    // On X, and the clipboard is another program's: only then does a read here help.
    static bool Applies();
    // Reads on the calling thread, never the window's. A stop ends the read within a tenth of
    // a second, with Nothing. patience: how long the owner may leave a step unanswered.
    static Result Read(const std::atomic_bool& stop,
                       std::chrono::milliseconds patience = std::chrono::seconds(5));
};

} // namespace Tavrel
