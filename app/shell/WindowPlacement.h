#pragma once

#include "app/TwipRect.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace Tavrel {

// The main window's saved geometry: the four [Position] texts (Left, Top, Width, Height in twips
// of the client area inside the window manager's frame; all empty while maximised) and how they
// follow the window.
class WindowPlacement {
public:
    using Slots = std::array<QString, 4>;
    enum class State { Normal, Minimized, Maximized };

    // What a restore applies: maximised, or normal with each value that reads as a number.
    struct Restore {
        bool Maximize = false;
        std::array<std::optional<double>, 4> Values;
    };

    // After a resize outside a restore: a normal window saves its client area, a maximised one
    // empties all four, a minimised one leaves them.
    static void Save(Slots& slots, State state, const TwipRect& frame);
    static Restore PlanRestore(const Slots& slots);
    // The client area a restore gives, from the current one.
    static TwipRect Apply(const Restore& restore, const TwipRect& current);
    // The timer keeps Left and Top of a moved window; gives the indices it changed.
    static QList<int> Track(Slots& slots, State state, double left, double top);
    // A window that touches no screen moves to the primary screen's top left corner, keeping its
    // size; screens are in twips.
    static TwipRect OntoScreen(const TwipRect& frame, const QList<TwipRect>& screens,
                               const TwipRect& primary);
    // A window larger than the screen's room (a size saved on a larger screen or at another
    // scale factor) is cut to it and brought wholly inside; one that fits keeps its place.
    static TwipRect WithinScreen(const TwipRect& window, const TwipRect& room);
};

} // namespace Tavrel
