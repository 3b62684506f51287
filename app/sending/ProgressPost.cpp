/*
 * Worker setters merge their changes into a pending State under a mutex and queue one Due per
 * batch. Due, on the GUI thread, flushes at once or arms a single-shot timer for the rest of the
 * interval. Flush takes the pending state and applies only the fields that were set. shown_ is
 * tracked apart, as an atomic fed by SetShown and by the window's own showing and hiding.
 */
#include "app/sending/ProgressPost.h"

#include "app/sending/frmPubProgress.h"

#include <QEvent>

#include <utility>

namespace Tavrel {

// shown_ starts from the window's visibility when the send begins.
ProgressPost::ProgressPost(frmPubProgress& window) : window_(&window), shown_(window.IsShown()) {
    later_.setSingleShot(true);
    connect(&later_, &QTimer::timeout, this, &ProgressPost::Flush);
    // Watching the window lets a hide by its own Cancel reach shown_.
    window.installEventFilter(this);
}

ProgressPost::~ProgressPost() {
    if (window_)
        window_->removeEventFilter(this);
}

bool ProgressPost::IsShown() const {
    return shown_;
}

void ProgressPost::SetShown(bool shown) {
    shown_ = shown;
    Changed([shown](State& state) { state.shown = shown; });
}

void ProgressPost::SetCount(const QString& text) {
    Changed([&text](State& state) { state.count = text; });
}

void ProgressPost::SetStep(const QString& text) {
    Changed([&text](State& state) { state.step = text; });
}

void ProgressPost::Changed(const std::function<void(State&)>& change) {
    const std::lock_guard lock(mutex_);
    change(waiting_);
    // asked_ stays true until Flush, so a burst of setters queues a single Due.
    if (std::exchange(asked_, true))
        return;
    // Dropped with this object: a run that ended leaves nothing to show.
    QMetaObject::invokeMethod(this, &ProgressPost::Due, Qt::QueuedConnection);
}

void ProgressPost::Due() {
    // Flushed 50 ms ago: left is 150, and the timer is set for 150 ms. Never flushed: left is 0
    // and the flush happens now.
    const qint64 left = sinceFlush_.isValid() ? IntervalMs - sinceFlush_.elapsed() : 0;
    if (left <= 0)
        Flush();
    else if (!later_.isActive())
        later_.start(int(left));
}

void ProgressPost::Flush() {
    // Stopped so a direct Flush is not repeated when the timer fires.
    later_.stop();
    State state;
    {
        const std::lock_guard lock(mutex_);
        // The next setter starts a fresh batch and queues a new Due.
        state = std::exchange(waiting_, State());
        asked_ = false;
    }
    sinceFlush_.start();
    if (!window_)
        return;
    // Several sets of one field between flushes leave only the last value.
    if (state.count)
        window_->SetCount(*state.count);
    if (state.step)
        window_->SetStep(*state.step);
    if (state.shown)
        window_->SetShown(*state.shown);
}

bool ProgressPost::eventFilter(QObject* watched, QEvent* event) {
    // A minimised window is still shown.
    const bool change = event->type() == QEvent::Show || event->type() == QEvent::Hide;
    // Spontaneous shows and hides come from the window system, such as minimising, and are
    // ignored.
    if (watched == window_ && change && !event->spontaneous())
        shown_ = event->type() == QEvent::Show;
    return false;
}

} // namespace Tavrel
