/*
 * Converts the main window's client area to and from the four saved position texts, and keeps a
 * restored area on a screen. Save and Track write the slots, PlanRestore reads them into a Restore
 * that Apply lays over the current area, and the result then goes through OntoScreen and
 * WithinScreen.
 */
#include "app/shell/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace Tavrel {

namespace {

// Rejects text that is not a number, NaN and infinities, and rounds the rest: " 1440.6 " gives
// 1441 and "abc" gives nothing.
std::optional<double> WholeNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return std::round(value);
}

QString Text(double twips) {
    return QString::number(qRound64(twips));
}

// The comparisons are strict, so a frame that only touches a screen's edge counts as off that
// screen.
bool Intersects(const TwipRect& a, const TwipRect& b) {
    return a.Left < b.Right() && b.Left < a.Right() && a.Top < b.Bottom() && b.Top < a.Bottom();
}

} // namespace

void WindowPlacement::Save(Slots& slots, State state, const TwipRect& frame) {
    // A minimised state matches neither branch and leaves the slots untouched.
    if (state == State::Normal)
        slots = {Text(frame.Left), Text(frame.Top), Text(frame.Width), Text(frame.Height)};
    else if (state == State::Maximized)
        slots = {};
}

WindowPlacement::Restore WindowPlacement::PlanRestore(const Slots& slots) {
    Restore restore;
    // Only an empty Width slot means maximised. An unreadable slot gives no value, so Apply keeps
    // the current one for it.
    if (slots[2].isEmpty()) {
        restore.Maximize = true;
        return restore;
    }
    for (int i = 0; i < 4; ++i)
        restore.Values[i] = WholeNumber(slots[i]);
    return restore;
}

TwipRect WindowPlacement::Apply(const Restore& restore, const TwipRect& current) {
    TwipRect frame = current;
    double* fields[] = {&frame.Left, &frame.Top, &frame.Width, &frame.Height};
    for (int i = 0; i < 4; ++i)
        if (restore.Values[i])
            *fields[i] = *restore.Values[i];
    return frame;
}

QList<int> WindowPlacement::Track(Slots& slots, State state, double left, double top) {
    QList<int> changed;
    if (state == State::Minimized)
        return changed;
    const double values[] = {left, top};
    for (int i = 0; i < 2; ++i) {
        // An empty slot counts as 0, so a window at 0 leaves it empty. With "100" saved, a left of
        // 100.4 changes nothing, while 100.6 writes "101" and reports index 0.
        const auto saved = slots[i].isEmpty() ? std::optional<double>(0) : WholeNumber(slots[i]);
        if (!saved || *saved != std::round(values[i])) {
            slots[i] = Text(values[i]);
            changed << i;
        }
    }
    return changed;
}

TwipRect WindowPlacement::OntoScreen(const TwipRect& frame, const QList<TwipRect>& screens,
                                     const TwipRect& primary) {
    for (const TwipRect& screen : screens)
        if (Intersects(frame, screen))
            return frame;
    return {primary.Left, primary.Top, frame.Width, frame.Height};
}

TwipRect WindowPlacement::WithinScreen(const TwipRect& window, const TwipRect& room) {
    if (window.Width <= room.Width && window.Height <= room.Height)
        return window;
    TwipRect fitted = window;
    // For example, 2000x1500 in a 1600x1200 room becomes 1600x1200 and is then clamped inside the
    // room.
    fitted.Width = std::min(window.Width, room.Width);
    fitted.Height = std::min(window.Height, room.Height);
    fitted.Left = std::clamp(window.Left, room.Left, room.Right() - fitted.Width);
    fitted.Top = std::clamp(window.Top, room.Top, room.Bottom() - fitted.Height);
    return fitted;
}

} // namespace Tavrel
