/*
 * Widens each control of a row to its caption's width and moves all later controls right by the
 * growth so far.
 */
#include "app/shell/CaptionRow.h"

#include <algorithm>

namespace Tavrel {

QList<TwipRect> CaptionRow::Fit(const QList<TwipRect>& designed, const QList<double>& needed) {
    QList<TwipRect> row = designed;
    double shift = 0;
    for (qsizetype i = 0; i < row.size(); ++i) {
        TwipRect& control = row[i];
        control.Left += shift;
        // needed.value(i) gives 0 past the end of needed, so such a control keeps its designed
        // width.
        const double grown = std::max(control.Width, needed.value(i));
        shift += grown - control.Width;
        control.Width = grown;
    }
    return row;
}

} // namespace Tavrel
