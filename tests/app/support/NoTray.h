#pragma once

#include "app/shell/TrayIcon.h"

namespace Testing {

// A desktop without a notification area: the window stays on the screen.
class NoTray : public Tavrel::TrayIcon {
public:
    bool Add(const QIcon&) override { return false; }
    bool Remove() override { return false; }
    bool Present() const override { return false; }
};

} // namespace Testing
