#pragma once

#include <QScopedValueRollback>

#include <utility>

namespace Tavrel {

// The order in which the rich body's input and the program's calls reach the page. A document
// goes Loading, then Open, then Opening until the page has run the calls given before the input
// held for it, then Open. While it loads, calls and input are held; while it opens, input only.
// Apart from the document, calls wait while another program's clipboard is read for a paste and
// while the page has not yet seen the keys given before them; these two waits may overlap, and
// a load may begin during either (the render process ends), so each is on or off beside the
// document's state.
class InputOrder {
public:
    enum class Document {
        Open,    // input goes to the page in turn with the calls
        Loading, // calls and input are held
        Opening  // loaded; input waits until the page has run the calls before it
    };
    // Where the page's answer to the opening leads.
    enum class Opened {
        Again,   // held input was announced meanwhile: the window's answer to it goes first
        Loading, // another document loads meanwhile
        Open     // the held input goes to the page
    };

    Document Now() const { return m_Document; }
    // The held calls go on only when nothing holds them.
    bool HoldsCalls() const { return m_Document == Document::Loading || m_Clipboard || m_Keys; }

    // Any state to Loading, also one Opening; false when a document was loading already.
    bool Load();
    void Loaded();
    // To Opening; held input announced from now on is answered before it goes to the page.
    void Open();
    Opened OpeningAnswered();

    // Input given to the document was announced to the window; held: it waits for the page.
    void Announced(bool held);

    // A paste waits for another program's clipboard.
    void ReadClipboard() { m_Clipboard = true; }
    void ClipboardRead() { m_Clipboard = false; }
    bool ReadingClipboard() const { return m_Clipboard; }

    // Calls wait until the page has seen the keys given before them; true when the wait begins.
    bool AwaitKeys() { return !std::exchange(m_Keys, true); }
    void KeysSeen() { m_Keys = false; }

    // Held input goes to the page, for the scope's life: the window learnt of it when given.
    [[nodiscard]] QScopedValueRollback<bool> Replay() {
        return QScopedValueRollback<bool>(m_Replaying, true);
    }
    bool Replaying() const { return m_Replaying; }
    // A replayed Ctrl+V became a paste read from the clipboard.
    void PasteTaken() { m_PasteTaken = true; }
    // Whether the input replayed after it waits for that paste; asked once.
    bool ReplayWaitsForPaste() { return std::exchange(m_PasteTaken, false); }

    // The window hears of input, for the scope's life: the edits it gives answer that input.
    [[nodiscard]] QScopedValueRollback<bool> Announce() {
        return QScopedValueRollback<bool>(m_Announcing, true);
    }
    bool Announcing() const { return m_Announcing; }

private:
    Document m_Document = Document::Open;
    bool m_AnnouncedHeld = false;
    bool m_Clipboard = false;
    bool m_Keys = false;
    bool m_Replaying = false;
    bool m_PasteTaken = false;
    bool m_Announcing = false;
};

} // namespace Tavrel
