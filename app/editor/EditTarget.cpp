#include "app/editor/EditTarget.h"

#include <QWidget>

namespace Tavrel {

EditTarget EditTarget::Of(bool richBody, bool richFocused, QWidget* focused) {
    if (richBody && richFocused)
        return {Kind::Rich, nullptr};
    return TextControl(focused);
}

EditTarget EditTarget::TextControl(QWidget* focused) {
    // The focus sits in a control's inner widget (a text box's editor, a combo box's line), so
    // the control is the nearest named ancestor; the window ends the search.
    for (QWidget* widget = focused; widget; widget = widget->parentWidget()) {
        const QString name = widget->objectName();
        if (name == QLatin1String("txt"))
            return {Kind::Line, widget};
        if (name == QLatin1String("cbb"))
            return {Kind::Combo, widget};
        if (name == QLatin1String("utbSubject") || name == QLatin1String("utbContent") ||
            name == QLatin1String("utbSource"))
            return {Kind::Box, widget};
        if (widget->isWindow())
            break;
    }
    return {};
}

} // namespace Tavrel
