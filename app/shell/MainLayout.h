#pragma once

#include "app/shell/MainGeometry.h"

#include <vector>

namespace Tavrel {

// Where the message controls go. Pure functions over the geometry as it stands; a width or height
// that would come out below zero is not applied and the control keeps its value.
class MainLayout {
public:
    struct Body {
        bool Expanded = false; // the content area takes the whole frame
        bool Plain = true;     // utbContent rather than the tabbed rich body
    };

    // Places the controls for a client area of width by height with a status bar of
    // statusHeight and a toolbar whose buttons need toolBarNeeds; the expanded state is kept.
    // The toolbar takes the height above fra2's Top.
    static MainGeometry Arrange(MainGeometry g, double width, double height, double statusHeight,
                                Body body, double toolBarNeeds = ToolBarHeight);

    // Whether a geometry from Arrange leaves the body, below the rows, the few lines it needs
    // to be usable; a window where it does not has to free height elsewhere.
    static bool BodyFits(const MainGeometry& g, Body body);

    // The formatting bar's controls in a bar of width: its two boxes, then its BarButtons
    // buttons, on one line as designed; where the bar is narrower they wrap onto more lines.
    static constexpr int BarButtons = 15;
    static std::vector<TwipRect> BarPlaces(double width);

    // Moves the shown body over the header rows (expand) or back below them (restore).
    static MainGeometry Expand(MainGeometry g, bool plain);
    static MainGeometry Restore(MainGeometry g, bool plain);
};

} // namespace Tavrel
