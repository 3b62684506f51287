#pragma once

namespace Tavrel {

// The formatting buttons of the rich body, by their index in the main window's button array.
class FormatButtons {
public:
    static constexpr int ForeColour = 9;    // opens the palette for the text colour
    static constexpr int BackColour = 10;   // opens the palette for the background colour
    static constexpr int ColourDialog = 11; // the palette's "More..." button

    // The editing command of a button; 0 for an index without one.
    static int CommandOf(int index);
    // Whether the index is a formatting or palette button.
    static bool IsFormatting(int index);
};

} // namespace Tavrel
