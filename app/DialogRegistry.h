#pragma once

#include "app/DialogOpener.h"

#include <functional>
#include <map>

namespace Tavrel {

class MainWindowServices;

// The program's opener: each dialog registers how it is shown (RegisterDialogs), so the main
// window needs no header of any dialog.
class DialogRegistry : public DialogOpener {
public:
    using Shower = std::function<void(MainWindowServices& main, int page)>;

    explicit DialogRegistry(MainWindowServices& main) : main_(main) {}

    void Register(Dialog dialog, Shower shower) { showers_[dialog] = std::move(shower); }

    bool Available(Dialog dialog) const override { return showers_.count(dialog) != 0; }
    void Show(Dialog dialog, int page = 0) override;

private:
    MainWindowServices& main_;
    std::map<Dialog, Shower> showers_;
};

// Registers every dialog the program has; one line per dialog.
void RegisterDialogs(DialogRegistry& registry);

} // namespace Tavrel
