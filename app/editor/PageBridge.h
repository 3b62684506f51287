#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QWebEngineView;

namespace Tavrel {

// The way between the window and the editor's page: one script at a time runs in our own script
// world on the view's current page, and its answer is handed on from our own event loop, or
// nothing once the page ended or dropped it; no call waits for a time-out. Text crosses in pieces
// both ways, so no one call carries megabytes. The order of the calls is the caller's: the pieces
// of a text go by the way it hands in for asking in turn.
class PageBridge : public QObject {
    Q_OBJECT

public:
    using Answer = std::function<void(const std::optional<QVariant>& value)>;
    using TextRead = std::function<void(const std::optional<QString>& text)>;
    // Runs a script in turn with the caller's other calls.
    // holdsInput: the caller's input given after it waits for the answer.
    using InTurn = std::function<void(const QString& script, Answer done, bool holdsInput)>;

    PageBridge(QWebEngineView* view, InTurn ask, QObject* parent = nullptr);

    // Runs script on the page now.
    void Call(const QString& script, Answer done);
    // The render process ended: every call waiting ends with nothing; forGood: so does every
    // later call, at once.
    void PageEnded(bool forGood);
    bool Gone() const { return m_Gone; }
    // Whether a call has been waiting for its answer longer than ms.
    bool WaitingLongerThan(qint64 ms) const;
    // Whether the page answered a call in the last ms milliseconds.
    bool AnsweredWithin(qint64 ms) const { return m_Clock.elapsed() - m_LastAnswer <= ms; }
    // A number of its own, for what the page keeps between calls.
    quint64 NewId() { return ++m_Calls; }

    // The text an expression gives, taken out of the page in pieces; now: past any order, for
    // text the page keeps apart from the document.
    void Take(const QString& expression, TextRead done, bool now = false, bool holdsInput = false);
    // An expression for text handed into the page, in pieces when it is large; now: the pieces
    // go at once, else in turn.
    QString Give(const QString& text, bool now = false);
    QString Give(const QStringList& literals, bool now);
    // Hands text into the page now, past any order: a piece per answer, each made into a script
    // just before it goes, so the window is never held for the whole text. given gets the
    // expression for the text, or nothing when the page ended meanwhile.
    void Hand(const QString& text, std::function<void(const std::optional<QString>&)> given);
    // The text as script string literals, a piece each; any thread may make them.
    static QStringList Literals(const QString& text);

private:
    void Probe();
    // The answer of call id came: those given before it that still wait were dropped.
    void Answered(quint64 id);
    void TakeRest(quint64 id, qsizetype length, std::shared_ptr<QString> taken, TextRead done,
                  bool now);
    void HandFrom(quint64 id, std::shared_ptr<const QString> text, qsizetype at,
                  std::function<void(const std::optional<QString>&)> given);
    static QString Gathered(quint64 id);

    QPointer<QWebEngineView> m_View;
    InTurn m_Ask;
    QElapsedTimer m_Clock;
    // Calls waiting for their answer, by number, with the time each was given and how it ends.
    struct Waiting {
        qint64 Since;
        Answer Finish;
    };
    std::map<quint64, Waiting> m_Waiting;
    quint64 m_Calls = 0;
    // The page ended for good: nothing given to it is answered any more.
    bool m_Gone = false;
    qint64 m_LastAnswer = 0;
    QTimer m_Probe;
    bool m_Probing = false;
};

} // namespace Tavrel
