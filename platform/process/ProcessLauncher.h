#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// Starts programs and opens documents without a shell: every target is one argument.
class ProcessLauncher {
public:
    // Opens a file, folder or address with the program the desktop associates with it.
    static bool Open(const QString& target);

    // Opens what the text names: a program (a path or a name on PATH) is started without
    // arguments; an address, document or folder is opened as by Open.
    static bool Run(const QString& command);

    // Starts program with arguments in folder (or here), in a session of its own, and does not
    // wait for it: the new process does not copy this one first, which in a large program costs
    // a tenth of a second or more, and it is collected when it ends. Whether the program
    // started (false also at the user's process limit); its process id goes to started.
    static bool Spawn(const QString& program, const QStringList& arguments,
                      const QString& folder = QString(), qint64* started = nullptr);
};

} // namespace Platform
