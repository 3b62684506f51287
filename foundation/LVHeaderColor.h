#pragma once

#include <QtGlobal>

class QWidget;

namespace Fundal {

// Colours the column header of one list view at a time; a second list view takes the colours
// over from the first, which gets its own look back.
class LVHeaderColor {
public:
    // SetUnset True colours Handle's header (colours hold red in their lowest byte); False gives
    // the coloured list its former look back.
    static void HookListViewHeader(QWidget* Handle, bool SetUnset, qint32 BgColor,
                                   qint32 ForeColor);
};

} // namespace Fundal
