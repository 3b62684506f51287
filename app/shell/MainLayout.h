#pragma once

#include "app/shell/MainGeometry.h"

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

    // Moves the shown body over the header rows (expand) or back below them (restore).
    static MainGeometry Expand(MainGeometry g, bool plain);
    static MainGeometry Restore(MainGeometry g, bool plain);
};

} // namespace Tavrel
