#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <map>

namespace Tavrel {

class HtmlEditor;

// The window's reads of the rich body that hold a command. Each ends once: with the editor's
// answer, or with none when the editor has answered nothing at all for a long while, so no
// command waits for ever. While one waits, the status line says so; once none waits, it says
// nothing of a wait.
class BodyReads : public QObject {
    Q_OBJECT

public:
    struct Notices {
        // The status line's word that a command waits for the editor.
        std::function<void()> Busy;
        // The wait is over: the word goes, where the status line still shows it.
        std::function<void()> Over;
    };

    BodyReads(const HtmlEditor& editor, Notices notices, QObject* parent = nullptr);

    // A read begins; unanswered runs if the editor falls silent before it ends.
    void Begin(quint64 read, std::function<void()> unanswered);
    // The read's answer came; false when the read had ended already.
    bool End(quint64 read);
    bool Any() const { return !m_Reads.empty(); }

private:
    void Look();
    void Settle();

    const HtmlEditor& m_Editor;
    Notices m_Notices;
    struct Read {
        qint64 Since;
        std::function<void()> Unanswered;
    };
    std::map<quint64, Read> m_Reads;
    QElapsedTimer m_Clock;
    QTimer m_Watch;
};

} // namespace Tavrel
