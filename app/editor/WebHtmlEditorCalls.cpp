// The editor's calls in turn: they reach the page in the order given, each after the keys given
// before it and after the edits given before it.
#include "app/editor/WebHtmlEditor.h"

#include "app/editor/DocumentCopy.h"
#include "app/editor/EditorScripts.h"
#include "app/editor/PageBridge.h"

#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace Tavrel {

void WebHtmlEditor::InTurn(std::function<void()> call, bool question) {
    // What the program does meanwhile goes before the keys held for a loading document; a
    // question is answered about the document as the user left it.
    m_Held.push_back(
        {std::move(call), m_KeysGiven - (question ? 0 : KeysHeldForLoad()), question, {}});
    RunHeld();
}

void WebHtmlEditor::RunHeld() {
    while (!m_Order.HoldsCalls() && !m_Held.empty()) {
        HeldCall& front = m_Held.front();
        if (!front.Call) {
            // Input goes on once the edits before it have reached the page and the questions
            // before it have their answers.
            if (m_EditsUnanswered > 0 || m_QuestionsUnanswered > 0)
                return;
            std::deque<HeldInput> input = std::move(front.Input);
            m_Held.pop_front();
            Replay(std::move(input));
            continue;
        }
        if (front.KeysBefore > m_KeysSeen)
            return AwaitKeys();
        std::function<void()> call = std::move(front.Call);
        m_Held.pop_front();
        call();
    }
}

quint64 WebHtmlEditor::KeysHeldForLoad() const {
    return std::count_if(m_HeldInput.begin(), m_HeldInput.end(), [](const HeldInput& held) {
        return held.Event->type() == QEvent::KeyPress;
    });
}

// Keys go to the page on a way of their own, which a script given after them may overtake: the
// page counts the keys it has seen, and is asked until it has seen those given before the
// call. A key the page goes on not seeing while it answers went nowhere.
void WebHtmlEditor::AwaitKeys() {
    if (m_Order.AwaitKeys())
        m_KeysSeenAt = m_Clock.elapsed();
    m_Bridge->Call(QStringLiteral("window.keysSeen || 0"),
                   [this](const std::optional<QVariant>& answer) {
                       constexpr qint64 kKeyLostMs = 3000;
                       constexpr int kAskAgainMs = 10;
                       const quint64 seen = answer ? answer->toULongLong() : m_KeysGiven;
                       if (seen > m_KeysSeen) {
                           m_KeysSeen = seen;
                           m_KeysSeenAt = m_Clock.elapsed();
                       }
                       const bool lost = m_Clock.elapsed() - m_KeysSeenAt > kKeyLostMs;
                       if (m_Held.empty() || m_Held.front().KeysBefore <= m_KeysSeen || lost) {
                           m_KeysSeen = lost ? m_KeysGiven : m_KeysSeen;
                           m_Order.KeysSeen();
                           return RunHeld();
                       }
                       QTimer::singleShot(kAskAgainMs, this, &WebHtmlEditor::AwaitKeys);
                   });
}

// A question is answered about the document as it was given: the input given after it waits
// for the answer, as it travels to the page on a way of its own and would overtake it.
void WebHtmlEditor::Ask(const QString& script, Answer done, bool holdsInput) {
    SendEdits();
    InTurn(
        [this, script, holdsInput, done = std::move(done)]() mutable {
            if (!holdsInput)
                return m_Bridge->Call(script, std::move(done));
            ++m_QuestionsUnanswered;
            m_Bridge->Call(script, [this, done](const std::optional<QVariant>& answer) {
                if (done)
                    done(answer);
                --m_QuestionsUnanswered;
                RunHeld();
            });
        },
        true);
}

void WebHtmlEditor::ReadDocument(DocumentRead done) {
    m_Bridge->Take(Script("readDocument"),
                   AgainIfRenewed([this](TextRead read) { ReadDocument(std::move(read)); },
                                  std::move(done), true));
}

// The selection and the document of one moment: "start,end;" and the HTML.
void WebHtmlEditor::ReadCopy(std::function<void(const std::optional<DocumentCopy::Taken>&)> done) {
    m_Bridge->Take(
        QStringLiteral("(function () { ") + Script("lineUnits") + QStringLiteral(" var s = ") +
            Script("readSelection") + QStringLiteral("; return s[0] + ',' + s[1] + ';' + ") +
            Script("readDocument") + QStringLiteral("; })()"),
        [done = std::move(done)](const std::optional<QString>& read) {
            const qsizetype head = read ? read->indexOf(u';') : -1;
            const QStringList caret = read ? read->left(head).split(u',') : QStringList();
            if (head < 0 || caret.size() != 2)
                return done(std::nullopt);
            done(DocumentCopy::Taken{read->mid(head + 1), {caret[0].toInt(), caret[1].toInt()}});
        });
}

void WebHtmlEditor::ReadText(const QString& html, TextRead done) {
    m_Bridge->Take(Script("renderText") + u'(' + m_Bridge->Give(html) + u')',
                   AgainIfRenewed([this, html](TextRead read) { ReadText(html, std::move(read)); },
                                  std::move(done)));
}

bool WebHtmlEditor::OnlyQuestionsHeld() const {
    return std::all_of(m_Held.begin(), m_Held.end(),
                       [](const HeldCall& held) { return held.Question; });
}

// A command given after keys held for a loading document goes after them; what the window does
// on hearing of those keys goes before.
void WebHtmlEditor::AfterKeysHeldForLoad() {
    if (!m_Order.Announcing() && !m_HeldInput.empty()) {
        SendEdits();
        m_Held.push_back({{}, 0, false, std::exchange(m_HeldInput, {})});
    }
}

void WebHtmlEditor::Edit(const QString& script) {
    AfterKeysHeldForLoad();
    if (m_Edits.isEmpty())
        QTimer::singleShot(0, this, &WebHtmlEditor::SendEdits);
    m_Edits << QStringLiteral("try { ") + script + QStringLiteral("; } catch (e) {}");
}

void WebHtmlEditor::SendEdits() {
    if (m_Edits.isEmpty())
        return;
    const QString script = std::exchange(m_Edits, {}).join(u'\n') + QStringLiteral("\ntrue");
    InTurn([this, script] { CallEdit(script); });
}

// Keys given meanwhile wait for the answer: they travel to the page on their own way and would
// overtake the edit, typing unbolded after Bold or before a paste.
void WebHtmlEditor::CallEdit(const QString& script) {
    ++m_EditsUnanswered;
    m_Bridge->Call(script, [this](const std::optional<QVariant>&) {
        --m_EditsUnanswered;
        RunHeld();
    });
}

// The window's answer to held input goes before that input, also past questions that wait for
// it; not past a load, which would take the edits with the document it replaces.
void WebHtmlEditor::SendEditsBeforeInput() {
    if (m_Edits.isEmpty() || !OnlyQuestionsHeld() || Loading())
        return SendEdits();
    CallEdit(std::exchange(m_Edits, {}).join(u'\n') + QStringLiteral("\ntrue"));
}

} // namespace Tavrel
