#pragma once

namespace Platform {

// True when the process runs a QApplication, so windows, menus, dialogs and the clipboard
// exist. The scheduler runs without one and its window helpers do nothing.
bool WidgetsAvailable();

} // namespace Platform
