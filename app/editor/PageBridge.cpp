#include "app/editor/PageBridge.h"

#include "app/editor/EditorScripts.h"

#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <utility>
#include <vector>

namespace Tavrel {

namespace {

// Text crosses between the page and the window in pieces of this many characters, so no one
// call carries megabytes and the window takes one piece at a time.
constexpr qsizetype kPiece = 512 * 1024;
// How long a call waits before the page is asked whether it dropped the answer.
constexpr int kProbeMs = 2000;

// Where the piece from at ends: never between the two halves of a character beyond U+FFFF,
// which the engine would hand over as replacement characters.
qsizetype PieceEnd(const QString& text, qsizetype at) {
    const qsizetype end = std::min(at + kPiece, text.size());
    return end < text.size() && text.at(end - 1).isHighSurrogate() ? end - 1 : end;
}

} // namespace

PageBridge::PageBridge(QWebEngineView* view, InTurn ask, QObject* parent)
    : QObject(parent), m_View(view), m_Ask(std::move(ask)) {
    m_Clock.start();
    m_Probe.setSingleShot(true);
    m_Probe.setInterval(kProbeMs);
    connect(&m_Probe, &QTimer::timeout, this, &PageBridge::Probe);
}

// A call that waits long may wait for an answer the page dropped (a document replaced under
// it): a script given after it that answers proves it, as the page answers in the order given.
void PageBridge::Probe() {
    if (m_Waiting.empty() || m_Probing)
        return;
    if (!WaitingLongerThan(kProbeMs - 1)) {
        m_Probe.start();
        return;
    }
    m_Probing = true;
    Call(QStringLiteral("true"), [this](const std::optional<QVariant>&) {
        m_Probing = false;
        if (!m_Waiting.empty())
            m_Probe.start();
    });
}

void PageBridge::Answered(quint64 id) {
    std::vector<Answer> lost;
    for (auto it = m_Waiting.begin(); it != m_Waiting.end() && it->first < id; ++it)
        lost.push_back(it->second.Finish);
    for (const Answer& finish : lost)
        finish(std::nullopt);
}

void PageBridge::Call(const QString& script, Answer done) {
    if (m_Gone || !m_View) {
        if (done)
            done(std::nullopt);
        return;
    }
    const quint64 id = ++m_Calls;
    auto finish = [this, id, done = std::move(done)](const std::optional<QVariant>& value) {
        // The answer, or the page's end, whichever comes first, is the only one taken.
        if (m_Waiting.erase(id) == 0)
            return;
        if (done)
            done(value);
    };
    m_Waiting.emplace(id, Waiting{m_Clock.elapsed(), finish});
    if (!m_Probe.isActive() && !m_Probing)
        m_Probe.start();
    // The answer is handed on from our own event loop, not from inside the page's task.
    m_View->page()->runJavaScript(
        script, QWebEngineScript::ApplicationWorld,
        [bridge = QPointer<PageBridge>(this), id, finish](const QVariant& value) {
            if (bridge)
                QMetaObject::invokeMethod(
                    bridge,
                    [bridge, id, finish, value] {
                        bridge->m_LastAnswer = bridge->m_Clock.elapsed();
                        bridge->Answered(id);
                        finish(value);
                    },
                    Qt::QueuedConnection);
        });
}

void PageBridge::PageEnded(bool forGood) {
    m_Gone = forGood;
    // A call given while the waiting ones end (the next piece of a text) goes to the ended page
    // too, which answers nothing: it ends here as well.
    while (!m_Waiting.empty()) {
        std::vector<Answer> waiting;
        for (const auto& [id, call] : m_Waiting)
            waiting.push_back(call.Finish);
        for (const Answer& finish : waiting)
            finish(std::nullopt);
    }
}

bool PageBridge::WaitingLongerThan(qint64 ms) const {
    return !m_Waiting.empty() && m_Clock.elapsed() - m_Waiting.begin()->second.Since > ms;
}

// The first call keeps the text in the page and answers with it when it is one piece, else with
// its length; the pieces follow, each a call of its own, in turn (now: at once).
void PageBridge::Take(const QString& expression, TextRead done, bool now, bool holdsInput) {
    const quint64 id = NewId();
    const QString script =
        QStringLiteral("(function (v) { if (typeof v !== 'string') return null;"
                       " if (v.length <= %1) return v;"
                       " (window.taken = window.taken || {})[%2] = v; return v.length; })(%3)")
            .arg(kPiece)
            .arg(id)
            .arg(expression);
    Answer first = [this, id, now, done = std::move(done)](const std::optional<QVariant>& answer) {
        if (answer && answer->typeId() == QMetaType::QString)
            return done(answer->toString());
        const qsizetype length = answer ? qsizetype(answer->toDouble()) : 0;
        if (length <= kPiece)
            return done(std::nullopt);
        auto taken = std::make_shared<QString>();
        taken->reserve(length);
        TakeRest(id, length, taken, done, now);
    };
    if (now)
        Call(script, std::move(first));
    else
        m_Ask(script, std::move(first), holdsInput);
}

void PageBridge::TakeRest(quint64 id, qsizetype length, std::shared_ptr<QString> taken,
                          TextRead done, bool now) {
    const bool last = length - taken->size() <= kPiece;
    const QString script =
        QStringLiteral("(function (t, at) { var v = t ? t[%1] : undefined;"
                       " if (typeof v !== 'string') return null; %2"
                       " var end = Math.min(at + %3, v.length);"
                       " if (end < v.length && (v.charCodeAt(end - 1) & 0xFC00) === 0xD800)"
                       " end--; return v.substring(at, end); })(window.taken, %4)")
            .arg(id)
            .arg(last ? QStringLiteral("delete window.taken[%1];").arg(id) : QString())
            .arg(kPiece)
            .arg(taken->size());
    Answer piece = [this, id, length, taken, last, now,
                    done](const std::optional<QVariant>& piece) {
        if (!piece || piece->typeId() != QMetaType::QString) {
            Call(QStringLiteral("window.taken && delete window.taken[%1]").arg(id), {});
            return done(std::nullopt);
        }
        taken->append(piece->toString());
        if (!last)
            return TakeRest(id, length, taken, done, now);
        if (taken->size() != length)
            return done(std::nullopt);
        done(std::move(*taken));
    };
    if (now)
        Call(script, std::move(piece));
    else
        m_Ask(script, std::move(piece), false);
}

QString PageBridge::Give(const QString& text, bool now) {
    return Give(Literals(text), now);
}

QStringList PageBridge::Literals(const QString& text) {
    QStringList literals;
    for (qsizetype at = 0, end = 0; at < text.size() || literals.isEmpty(); at = end) {
        end = PieceEnd(text, at);
        literals << JsLiteral(text.mid(at, end - at));
    }
    return literals;
}

namespace {

QString PieceScript(quint64 id, const QString& literal) {
    return QStringLiteral("((window.given = window.given || {})[%1] = window.given[%1] || [])"
                          ".push(%2); true")
        .arg(id)
        .arg(literal);
}

} // namespace

QString PageBridge::Give(const QStringList& literals, bool now) {
    if (literals.size() == 1)
        return literals.front();
    const quint64 id = NewId();
    for (const QString& literal : literals) {
        if (now)
            Call(PieceScript(id, literal), {});
        else
            m_Ask(PieceScript(id, literal), {}, false);
    }
    return Gathered(id);
}

QString PageBridge::Gathered(quint64 id) {
    return QStringLiteral("(function (g) { var v = g[%1].join(''); delete g[%1]; return v; })"
                          "(window.given)")
        .arg(id);
}

void PageBridge::Hand(const QString& text,
                      std::function<void(const std::optional<QString>&)> given) {
    HandFrom(NewId(), std::make_shared<const QString>(text), 0, std::move(given));
}

void PageBridge::HandFrom(quint64 id, std::shared_ptr<const QString> text, qsizetype at,
                          std::function<void(const std::optional<QString>&)> given) {
    if (at >= text->size())
        return given(Gathered(id));
    const qsizetype end = PieceEnd(*text, at);
    Call(PieceScript(id, JsLiteral(text->mid(at, end - at))),
         [this, id, text, end, given = std::move(given)](const std::optional<QVariant>& taken) {
             if (!taken)
                 return given(std::nullopt);
             HandFrom(id, text, end, given);
         });
}

} // namespace Tavrel
