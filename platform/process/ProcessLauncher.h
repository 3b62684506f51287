#pragma once

#include <QString>

namespace Platform {

// Starts programs and opens documents without a shell: every target is one argument.
class ProcessLauncher {
public:
    // Opens a file, folder or address with the program the desktop associates with it.
    static bool Open(const QString& target);

    // Opens what the text names: a program (a path or a name on PATH) is started without
    // arguments; an address, document or folder is opened as by Open.
    static bool Run(const QString& command);
};

} // namespace Platform
