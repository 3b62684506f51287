#pragma once

#include "mailcore/sending/ProgressView.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace Tavrel {

class frmPubProgress;

// The progress window as a send's worker thread sees it: the worker never waits for the window.
// What it sets is kept, and the GUI thread shows the latest of it at most every IntervalMs and
// whatever is left when Flush is called. Whether the window shows is kept here too, from what
// the worker asked and from the window's own showing and hiding (Cancel hides it).
class ProgressPost : public QObject, public Mailcore::ProgressView {
public:
    static constexpr int IntervalMs = 200;

    // Made on the GUI thread.
    explicit ProgressPost(frmPubProgress& window);
    ~ProgressPost() override;

    bool IsShown() const override;
    void SetShown(bool shown) override;
    void SetCount(const QString& text) override;
    void SetStep(const QString& text) override;

    // From the GUI thread: shows at once what the worker set and the window does not show yet.
    void Flush();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct State {
        std::optional<bool> shown;
        std::optional<QString> count;
        std::optional<QString> step;
    };

    // Worker: has the GUI thread come for the state unless it is already asked to.
    void Changed(const std::function<void(State&)>& change);
    // GUI thread: flushes now, or when the interval since the last flush has passed.
    void Due();

    // Gone only at the program's end.
    const QPointer<frmPubProgress> window_;
    std::atomic<bool> shown_;
    std::mutex mutex_;
    State waiting_;
    bool asked_ = false;
    // GUI thread only.
    QElapsedTimer sinceFlush_;
    QTimer later_;
};

} // namespace Tavrel
