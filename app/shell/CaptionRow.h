#pragma once

#include "app/TwipRect.h"

#include <QList>

namespace Tavrel {

// The controls of one row, left to right, at their designed places. A control whose caption
// needs more than its designed width grows to that width, and everything after it moves right by
// as much, so the designed gaps stay.
class CaptionRow {
public:
    // needed: the width each control's caption takes, 0 for a control without one.
    static QList<TwipRect> Fit(const QList<TwipRect>& designed, const QList<double>& needed);
};

} // namespace Tavrel
