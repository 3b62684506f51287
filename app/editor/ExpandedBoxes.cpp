/*
 * Toggles one recipient box or the attachment list, collapsing any other that is expanded.
 */
#include "app/editor/ExpandedBoxes.h"

namespace Tavrel {

bool ExpandedBoxes::Toggle(int which) {
    const double expanded = which == List ? ExpandedList : ExpandedBox;
    for (int i = 0; i < List; ++i)
        if (i != which && heights[i] == ExpandedBox)
            heights[i] = Collapsed;
    if (which != List && heights[List] == ExpandedList)
        heights[List] = Collapsed;
    // Example: with box 0 at 1500, Toggle(1) sets box 0 to 300 and box 1 to 1500, returning true.
    heights[which] = heights[which] == Collapsed ? expanded : Collapsed;
    return heights[which] == expanded;
}

} // namespace Tavrel
