#pragma once

#include <QObject>

class QSocketNotifier;

namespace Platform {

// Turns SIGTERM and SIGHUP (the session's end) into a Qt signal on the thread that made this
// object. One object per process.
class TerminationSignal : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

    // True once either has arrived, also while the thread is busy and has not yet seen
    // Received: a long step can look at it and stop early.
    static bool Requested();

Q_SIGNALS:
    void Received();

private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace Platform
