#pragma once

namespace Tavrel {

class MainWindowServices;

// Tools > Macros: the macros manager; the main window's macro menu is rebuilt as it closes.
void ShowMacros(MainWindowServices& main, int page);

} // namespace Tavrel
