/*
 * Maps the host's unit name to a scale mode and converts a pixel count into that mode, going
 * through inches at the given dpi.
 */
#include "unitext/ScaleUnits.h"

#include "unitext/AmbientHost.h"

namespace Lumitext {

int ScaleUnits::ScaleModeOf(AmbientHost& host) {
    const QString units = host.ScaleUnits();
    static const char* const names[] = {"Twip", "Point",      "Pixel",     "Character",
                                        "Inch", "Millimeter", "Centimeter"};
    // Each mode number is the name's index plus one, so "Pixel" at index 2 gives 3, the value of
    // Pixel.
    for (int mode = 1; mode <= 7; ++mode) {
        if (units == QLatin1String(names[mode - 1]))
            return mode;
    }
    if (units == u"User") {
        host.UseTwips();
        return Twip;
    }
    return 0;
}

float ScaleUnits::FromPixels(int pixels, int scaleMode, double dpi, bool horizontal) {
    const double inches = pixels / dpi;
    switch (scaleMode) {
    case Twip:
        return static_cast<float>(inches * 1440.0);
    case 2: // point
        return static_cast<float>(inches * 72.0);
    // At 96 dpi, 96 pixels is one inch, or 1440 twips, which is 12 characters across or 6 down.
    case 4: // character: 120 twips wide, 240 high
        return static_cast<float>(inches * 1440.0 / (horizontal ? 120.0 : 240.0));
    case 5: // inch
        return static_cast<float>(inches);
    case 6: // millimetre
        return static_cast<float>(inches * 25.4);
    case 7: // centimetre
        return static_cast<float>(inches * 2.54);
    default: // pixel, and units the box does not know
        return static_cast<float>(pixels);
    }
}

} // namespace Lumitext
