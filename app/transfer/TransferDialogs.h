#pragma once

namespace Tavrel {

class MainWindowServices;

// File > Export Data and File > Import Data: each dialog modally over the main window, its Help
// opening the page under the help base address of the user's settings.
void ShowExport(MainWindowServices& main);
void ShowImport(MainWindowServices& main);

} // namespace Tavrel
