// The input order: input held while the page cannot take it yet, and replayed in the order given.
#include "app/editor/WebHtmlEditor.h"

#include "app/editor/PageBridge.h"
#include "app/editor/PressCounter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTimer>
#include <QWebEngineView>

#include <utility>

namespace Tavrel {

// Input held while the document loaded goes to the page once it has run the calls given before,
// so keys land after what the program put in, and in the order typed.
void WebHtmlEditor::OpenToInput() {
    SendEditsBeforeInput();
    m_Order.Open();
    m_Bridge->Call(QStringLiteral("true"), [this](const std::optional<QVariant>&) {
        switch (m_Order.OpeningAnswered()) {
        case InputOrder::Opened::Again:
            // What the window did on hearing of the held input (the default font on the first
            // key) goes to the page before the input does.
            return OpenToInput();
        case InputOrder::Opened::Loading:
            return;
        case InputOrder::Opened::Open:
            break;
        }
        QCoreApplication::instance()->removeEventFilter(this);
        // After a command given meanwhile; questions wait for the input.
        if (OnlyQuestionsHeld())
            return Replay(std::exchange(m_HeldInput, {}));
        m_Held.push_back({{}, 0, false, std::exchange(m_HeldInput, {})});
        RunHeld();
    });
}

// The view's input arrives at a child that WebEngine makes once a page shows; watch it.
void WebHtmlEditor::WatchInput() {
    QWidget* input = m_View->focusProxy();
    if (!input || input == m_Input)
        return;
    if (m_Input)
        m_Input->removeEventFilter(m_Presses);
    m_Input = input;
    input->setMouseTracking(true);
    input->installEventFilter(this);
    // Installed last, so it sees each press before the editor's own filter.
    input->installEventFilter(m_Presses);
}

// A key that changes the document: a printable character, a line end, a deletion or the
// editing shortcuts; copying, selecting and moving the caret change nothing.
bool WebHtmlEditor::Edits(const QKeyEvent& key) {
    static const QKeySequence::StandardKey editing[] = {QKeySequence::Paste, QKeySequence::Cut,
                                                        QKeySequence::Undo, QKeySequence::Redo};
    for (const auto sequence : editing)
        if (key.matches(sequence))
            return true;
    switch (key.key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        return true;
    default:
        // Alt with a letter is a command key of the window (a menu), not typing.
        return !key.text().isEmpty() && key.text().at(0).isPrint() &&
               !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    }
}

bool WebHtmlEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_View) {
        if (TakeDrop(*event))
            return true;
        if (LoadHoldsInput() &&
            (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
            HoldForLoad(std::unique_ptr<QEvent>(event->clone()));
            return true;
        }
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::Show) {
            // Now, so keys given at once are seen, and again once the child is set up.
            WatchInput();
            QTimer::singleShot(0, this, &WebHtmlEditor::WatchInput);
        }
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !m_View || !m_View->isAncestorOf(widget))
        return false; // the program's other input, seen while a document loads
    if (watched == m_Input && TakeDrop(*event))
        return true;
    // The window learns of input as it is given, not when a held piece reaches the page: a
    // click into the body makes the body the target of the window's own commands at once.
    const bool held = TakePaste(watched, *event) || HoldInput(watched, *event);
    if (watched == m_Input && !m_Order.Replaying()) {
        if (event->type() == QEvent::KeyPress)
            ++m_KeysGiven;
        m_Order.Announced(held);
        const auto announcing = m_Order.Announce();
        Announce(*event);
    }
    return held;
}

bool WebHtmlEditor::LoadHoldsInput() const {
    return m_Order.Now() != InputOrder::Document::Open || !m_HeldInput.empty();
}

bool WebHtmlEditor::HoldInput(QObject* watched, QEvent& event) {
    const bool loading = LoadHoldsInput();
    if (m_Order.Replaying() ||
        (!loading && m_Edits.isEmpty() && m_EditsUnanswered == 0 && m_QuestionsUnanswered == 0 &&
         m_Held.empty() && !m_Order.ReadingClipboard()))
        return false;
    switch (event.type()) {
    case QEvent::ShortcutOverride:
        // Held too, and handed on just before its key: the page takes an editing command from
        // this check for the next key it is given, and a held Ctrl+V checked at once but handed
        // on later pasted twice. An editing key is the page's, not a shortcut's.
        event.setAccepted(Edits(static_cast<const QKeyEvent&>(event)));
        break;
    // A click reaches the page as it is: handed on later it would land on what the page
    // shows by then, such as text pasted meanwhile.
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        break;
    default:
        return false;
    }
    HeldInput held{watched, std::unique_ptr<QEvent>(event.clone())};
    if (loading) {
        m_HeldInput.push_back(std::move(held));
        return true;
    }
    // After the edits given before it, in turn with the program's calls.
    SendEdits();
    if (m_Held.empty() || m_Held.back().Call)
        m_Held.push_back({{}, 0, false, {}});
    m_Held.back().Input.push_back(std::move(held));
    return true;
}

void WebHtmlEditor::HoldForLoad(std::unique_ptr<QEvent> event) {
    if (event->type() == QEvent::KeyPress)
        ++m_KeysGiven;
    Announce(*event);
    m_HeldInput.push_back({nullptr, std::move(event)});
}

// Whether a held shortcut check comes just before the key press it was made for; one whose
// key a shortcut of the window took goes nowhere.
static bool ChecksNext(const QEvent& check, const QEvent* next) {
    if (!next || next->type() != QEvent::KeyPress)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(check);
    const auto& press = static_cast<const QKeyEvent&>(*next);
    return key.key() == press.key() && key.modifiers() == press.modifiers();
}

void WebHtmlEditor::Replay(std::deque<HeldInput> held) {
    const auto replaying = m_Order.Replay();
    while (!held.empty()) {
        const HeldInput next = std::move(held.front());
        held.pop_front();
        const QEvent& event = *next.Event;
        if (event.type() == QEvent::ShortcutOverride &&
            !ChecksNext(event, held.empty() ? nullptr : held.front().Event.get()))
            continue;
        // The page may have shown the new document in an input widget of its own.
        QObject* target = next.Target ? next.Target.data() : m_View->focusProxy();
        if (target)
            QCoreApplication::sendEvent(target, next.Event.get());
        // The input after a paste read from the clipboard waits until the paste has landed.
        if (m_Order.ReplayWaitsForPaste()) {
            if (!held.empty())
                m_Held.push_front({{}, 0, false, std::move(held)});
            return;
        }
    }
}

void WebHtmlEditor::Announce(const QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonRelease:
        Q_EMIT Clicked();
        break;
    case QEvent::MouseMove:
        Q_EMIT MouseMoved();
        break;
    case QEvent::KeyPress: {
        Q_EMIT KeyPressed();
        if (Edits(static_cast<const QKeyEvent&>(event)))
            Q_EMIT DocumentChanged();
        break;
    }
    case QEvent::Drop:
        Q_EMIT DocumentChanged();
        break;
    default:
        break;
    }
}

} // namespace Tavrel
