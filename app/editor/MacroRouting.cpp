#include "app/editor/MacroRouting.h"

#include "unitext/UniText.h"

#include <QApplication>

namespace Tavrel {

MacroRouting::Target MacroRouting::Route(const State& state) {
    if (state.optionsShown)
        return Target::SignBox;
    if (state.subjectFocused)
        return Target::Subject;
    if (!state.richBody)
        return Target::PlainBody;
    return state.sourceShown ? Target::Source : Target::RichBody;
}

Lumitext::UniText* MacroRouting::ShownSignBox() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() != QLatin1String("frmPubOptions") || !window->isVisible())
            continue;
        if (auto* box = window->findChild<Lumitext::UniText*>(QStringLiteral("utbSign")))
            return box;
    }
    return nullptr;
}

} // namespace Tavrel
