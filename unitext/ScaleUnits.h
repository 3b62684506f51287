#pragma once

#include <QString>

namespace Lumitext {

class AmbientHost;

// The form's coordinate unit as a scale mode, and pixel distances in it.
class ScaleUnits {
public:
    static constexpr int Twip = 1;
    static constexpr int Pixel = 3;

    // The scale mode of the host's unit name (exact spelling); "User" switches the host to
    // twips. Unknown names give 0.
    static int ScaleModeOf(AmbientHost& host);
    // A distance in pixels in the given mode; dpi is the screen's dots per inch.
    static float FromPixels(int pixels, int scaleMode, double dpi, bool horizontal);
};

} // namespace Lumitext
