#pragma once

#include "app/TwipRect.h"

#include <array>

namespace Tavrel {

// The places of the main window's message controls that the layout moves, in twips relative to
// their container (fra(2), or a page of sst for dhe, utbSource and web).
struct MainGeometry {
    TwipRect fra2;
    TwipRect lbl32, cbb6, lbl90, opt0, opt1, cbb0, lbl98, fra0, cbb1;
    std::array<TwipRect, 3> sbtMain;
    TwipRect sbt1, sbt0, sbt12, sbt13;
    TwipRect lbl97, lbl95, lbl94, lbl92, lbl96;
    std::array<TwipRect, 3> txt;
    TwipRect utbSubject;
    TwipRect lsv0;
    TwipRect sbt2, sbt21, sbt5, sbt3, sbt4;
    TwipRect lbl93, fra5, dtp0, dtp1, lbl89, fra6, lbl88, cbb2;
    TwipRect fra3, sst, utbContent, dhe, utbSource, web;
    // How far the header and date rows, wrapped into more lines in a narrow frame, push the
    // rows below them down.
    double drop = 0;

    // The window as designed.
    static MainGeometry Designed();
    bool operator==(const MainGeometry&) const = default;
};

// The client area as designed, and the bars above and below the message frame.
constexpr double DesignedClientWidth = 15600;
constexpr double DesignedClientHeight = 9000;
constexpr double ToolBarHeight = 1080;
constexpr double StatusBarHeight = 375;

} // namespace Tavrel
