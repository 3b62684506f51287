/*
 * Picks where a macro name goes by checking the window's state in a fixed order of priority.
 */
#include "app/editor/MacroRouting.h"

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

} // namespace Tavrel
