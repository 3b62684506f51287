#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>

namespace Tavrel {

// The main window's commands that act on the message, one after another in the order given.
// A command that waits for an answer (the rich body from its page) is held: the commands given
// meanwhile wait behind it, so none of them opens, replaces or sends a message before the held
// one has used its answer. Answers reach the window only through here: while the window asks
// the user something they are kept, and an exit drops what is owed instead of running it.
class CommandQueue : public QObject {
    Q_OBJECT
public:
    enum class Kind { Edit, Send };

    using QObject::QObject;

    // Runs command now when nothing is held or waiting, else after the commands given before
    // it; true when it ran now. what names a send for the log when an exit drops it.
    bool Run(Kind kind, std::function<void()> command, const QString& what = {});

    // The command now running goes on once its answer comes; the returned id is for Answer.
    // Given while others are held or waiting, it asks now, so its answer is of this moment,
    // and waits behind them to use it.
    quint64 Hold(Kind kind, const QString& what = {});
    // The answer of the held command id: use runs now, or once the window has asked what it
    // asks, or in its turn; never after Drop. The commands waiting behind it follow.
    void Answer(quint64 id, std::function<void()> use);

    // Whether command id still waits for its answer.
    bool Holds(quint64 id) const;
    // The held command id gives up its answer, as when the user took it back.
    void Cancel(quint64 id);

    // A command is held.
    bool Busy() const { return !held_.empty(); }
    // A command given now runs now.
    bool Idle() const { return !Busy() && paused_ == 0 && waiting_.empty(); }
    // A command that waited has its turn now: what it does is not queued again.
    bool InTurnNow() const { return inTurn_; }
    // A send was given and has not started: held or waiting.
    bool SendOwed() const { return !Sends().isEmpty(); }
    // Every command held or waiting is dropped; nothing of it runs. The names of the sends
    // among them.
    QStringList Drop();

    // While the window asks the user (an exit's questions), answers and waiting commands keep.
    class Pause {
    public:
        explicit Pause(CommandQueue& queue);
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        CommandQueue& queue_;
    };

Q_SIGNALS:
    // Nothing is held or waiting any more.
    void Idled();

private:
    struct Entry {
        Kind kind;
        QString what;
        std::function<void()> command;
        // A command that asked before its turn: its id; it runs once answered.
        quint64 id = 0;
    };

    void Next();
    void RunWaiting();
    // The waiting command that asked before its turn as id, if it has not been answered.
    Entry* Asking(quint64 id);
    // The names of the sends held or waiting.
    QStringList Sends() const;

    std::map<quint64, Entry> held_;
    // Answers that came while paused, by id.
    std::map<quint64, std::function<void()>> kept_;
    std::deque<Entry> waiting_;
    quint64 lastId_ = 0;
    int paused_ = 0;
    bool nextPosted_ = false;
    bool inTurn_ = false;
};

} // namespace Tavrel
