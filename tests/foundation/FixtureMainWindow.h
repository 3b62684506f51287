#pragma once

#include <QMainWindow>

#include <memory>

// A small main window named as the program's own: menus with separators, a hidden item and
// sub-menus, a control array, a toolbar with a separator and a status bar with two panels.
std::unique_ptr<QMainWindow> MakeFixtureMainWindow();
