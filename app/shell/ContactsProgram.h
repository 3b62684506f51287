#pragma once

#include <QString>

namespace Tavrel {

// The user's own contacts program, named in the settings file. Commands that lead to it are
// offered only while one is set; nothing is read back from it.
class ContactsProgram {
public:
    static constexpr auto SettingKey = "ContactsProgram";

    static QString Program();
    static bool Available();
    // The tool tip of a contacts command while none is set.
    static QString MissingTip();

    // Asks SEL_WIN_CON first; only Yes starts the program.
    static void AskAndStart();
    // Starts the program detached, with no arguments and no shell; a program that cannot be
    // started is named in a message.
    static bool Start();
};

} // namespace Tavrel
