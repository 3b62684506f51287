#pragma once

#include <array>

namespace Tavrel {

// The heights of the three recipient boxes and the attachment list, in twips. A double-click
// expands one of them and collapses the others; a second double-click collapses it again.
struct ExpandedBoxes {
    static constexpr double Collapsed = 300;
    static constexpr double ExpandedBox = 1500;
    static constexpr double ExpandedList = 2100;
    static constexpr int List = 3;

    std::array<double, 4> heights{Collapsed, Collapsed, Collapsed, Collapsed};

    // which: a box 0 to 2, or List. True when it is expanded now.
    bool Toggle(int which);
};

} // namespace Tavrel
