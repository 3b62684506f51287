#pragma once

#include <QRect>
#include <QRectF>

namespace Tavrel {

// Window geometry in twips (15 to the pixel at 96 dpi), kept as real numbers so repeated layouts
// do not drift by rounding.
struct TwipRect {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;

    double Right() const { return Left + Width; }
    double Bottom() const { return Top + Height; }
    bool operator==(const TwipRect&) const = default;
};

constexpr double TwipsPerPixel = 15;

inline QRect ToPixels(const TwipRect& r) {
    return QRect(qRound(r.Left / TwipsPerPixel), qRound(r.Top / TwipsPerPixel),
                 qRound(r.Width / TwipsPerPixel), qRound(r.Height / TwipsPerPixel));
}

inline TwipRect FromPixels(const QRect& r) {
    return {r.x() * TwipsPerPixel, r.y() * TwipsPerPixel, r.width() * TwipsPerPixel,
            r.height() * TwipsPerPixel};
}

} // namespace Tavrel
