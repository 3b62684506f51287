#pragma once

#include <Qt>

namespace Tavrel {

// The options dialog's own keys, acted on when a key is released: which button a key runs on
// the shown tab. Alt shortcuts need Alt alone; F1 and Delete take any modifiers.
class OptionsKeys {
public:
    enum class Group { None, Shared, Proxy, SMTP, Sender, Sign, SelectSignText };

    struct Target {
        Group group = Group::None;
        int index = -1;
        bool operator==(const Target&) const = default;
    };

    static Target Lookup(int tab, int key, Qt::KeyboardModifiers modifiers);
};

} // namespace Tavrel
