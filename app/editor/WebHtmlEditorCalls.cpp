// The page bridge: our calls reach the page in the order given, each after the keys given
// before it, and text crosses in pieces both ways.
#include "app/editor/WebHtmlEditor.h"

#include "app/editor/EditorScripts.h"

#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <optional>
#include <utility>

namespace Tavrel {

namespace {

// Text crosses between the page and the window in pieces of this many characters, so no one
// call carries megabytes and the window takes one piece at a time.
constexpr qsizetype kPiece = 512 * 1024;

} // namespace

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
            // Input goes on once the edits before it have reached the page.
            if (m_EditsUnanswered > 0)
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
    Call(QStringLiteral("window.keysSeen || 0"), [this](const std::optional<QVariant>& answer) {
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

void WebHtmlEditor::Ask(const QString& script, Answer done) {
    SendEdits();
    InTurn([this, script, done = std::move(done)]() mutable { Call(script, std::move(done)); },
           true);
}

void WebHtmlEditor::Call(const QString& script, Answer done) {
    if (m_Gone) {
        if (done)
            done(std::nullopt);
        return;
    }
    const quint64 id = ++m_Calls;
    auto finish = [this, id, done = std::move(done),
                   alive = std::weak_ptr<bool>(m_Alive)](const std::optional<QVariant>& value) {
        // The answer, or the page's end, whichever comes first, is the only one taken.
        if (alive.expired() || m_Waiting.erase(id) == 0)
            return;
        if (done)
            done(value);
    };
    m_Waiting.emplace(id, Waiting{m_Clock.elapsed(), finish});
    // The answer is handed on from our own event loop, not from inside the page's task.
    m_View->page()->runJavaScript(
        script, QWebEngineScript::ApplicationWorld, [this, finish](const QVariant& value) {
            QMetaObject::invokeMethod(
                this, [finish, value] { finish(value); }, Qt::QueuedConnection);
        });
}

void WebHtmlEditor::ReadDocument(DocumentRead done) {
    Take(Script("readDocument"),
         AgainIfRenewed([this](TextRead read) { ReadDocument(std::move(read)); }, std::move(done),
                        true));
}

void WebHtmlEditor::ReadText(const QString& html, TextRead done) {
    Take(Script("renderText") + u'(' + Give(html) + u')',
         AgainIfRenewed([this, html](TextRead read) { ReadText(html, std::move(read)); },
                        std::move(done)));
}

// The first call keeps the text in the page and answers with it when it is one piece, else with
// its length; the pieces follow, each a call of its own.
void WebHtmlEditor::Take(const QString& expression, TextRead done) {
    const quint64 id = ++m_Calls;
    Ask(QStringLiteral("(function (v) { if (typeof v !== 'string') return null;"
                       " if (v.length <= %1) return v;"
                       " (window.taken = window.taken || {})[%2] = v; return v.length; })(%3)")
            .arg(kPiece)
            .arg(id)
            .arg(expression),
        [this, id, done = std::move(done)](const std::optional<QVariant>& answer) {
            if (answer && answer->typeId() == QMetaType::QString)
                return done(answer->toString());
            const qsizetype length = answer ? qsizetype(answer->toDouble()) : 0;
            if (length <= kPiece)
                return done(std::nullopt);
            auto taken = std::make_shared<QString>();
            taken->reserve(length);
            TakeRest(id, length, taken, done);
        });
}

void WebHtmlEditor::TakeRest(quint64 id, qsizetype length, std::shared_ptr<QString> taken,
                             TextRead done) {
    const bool last = length - taken->size() <= kPiece;
    Ask(QStringLiteral("(function (t, at) { var v = t ? t[%1] : undefined;"
                       " if (typeof v !== 'string') return null; %2"
                       " return v.substr(at, %3); })(window.taken, %4)")
            .arg(id)
            .arg(last ? QStringLiteral("delete window.taken[%1];").arg(id) : QString())
            .arg(kPiece)
            .arg(taken->size()),
        [this, id, length, taken, last, done](const std::optional<QVariant>& piece) {
            if (!piece || piece->typeId() != QMetaType::QString) {
                Ask(QStringLiteral("window.taken && delete window.taken[%1]").arg(id));
                return done(std::nullopt);
            }
            taken->append(piece->toString());
            if (!last)
                return TakeRest(id, length, taken, done);
            if (taken->size() != length)
                return done(std::nullopt);
            done(std::move(*taken));
        });
}

QString WebHtmlEditor::Give(const QString& text, bool now) {
    return Give(Literals(text), now);
}

QStringList WebHtmlEditor::Literals(const QString& text) {
    QStringList literals;
    for (qsizetype at = 0; at < text.size() || literals.isEmpty(); at += kPiece)
        literals << JsLiteral(text.mid(at, kPiece));
    return literals;
}

QString WebHtmlEditor::Give(const QStringList& literals, bool now) {
    if (literals.size() == 1)
        return literals.front();
    const quint64 id = ++m_Calls;
    for (const QString& literal : literals) {
        const QString piece =
            QStringLiteral("((window.given = window.given || {})[%1] = window.given[%1] || [])"
                           ".push(%2); true")
                .arg(id)
                .arg(literal);
        if (now)
            Call(piece, {});
        else
            Ask(piece);
    }
    return QStringLiteral("(function (g) { var v = g[%1].join(''); delete g[%1]; return v; })"
                          "(window.given)")
        .arg(id);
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
    Call(script, [this](const std::optional<QVariant>&) {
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
