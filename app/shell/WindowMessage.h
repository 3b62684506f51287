#pragma once

#include "app/editor/MessageView.h"

#include <optional>

namespace Tavrel {

class MainMenus;
struct MainControls;

// The main window's message as its controls and menus hold it now, read in this one place.
class WindowMessage {
public:
    // rich: the rich body, when it is known already.
    static MessageView Take(const MainControls& controls, const MainMenus& menus,
                            std::optional<RichBodyViews::Body> rich = std::nullopt);
};

} // namespace Tavrel
