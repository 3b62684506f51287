#pragma once

#include <QObject>

class QSocketNotifier;

namespace Tavrel {

// Turns SIGTERM into a Qt signal on the user-interface thread.
class TerminationSignal : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

Q_SIGNALS:
    void Received();

private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace Tavrel
