#pragma once

#include "app/editor/MessageView.h"

#include <optional>

namespace Tavrel {

class MainMenus;
struct MainControls;

// The main window's message as its controls and menus hold it now, read in this one place.
class WindowMessage {
public:
    // sourceText: the rich body's HTML source text (the source box is filled only while it
    // shows). rich: the rich body, when it is known already.
    static MessageView Take(const MainControls& controls, const MainMenus& menus,
                            const QString& sourceText,
                            std::optional<RichBodyViews::Body> rich = std::nullopt);
};

} // namespace Tavrel
