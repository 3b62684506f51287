#pragma once

#include <QString>
#include <QStringList>

namespace Tavrel {

// The scheduler program beside the main program: ended by its image name and started again at
// each start-up, with "/D" when the main program has it.
class SchedulerRestart {
public:
    static constexpr auto ImageName = "Tavrels.exe";
    static constexpr auto Executable = "tavrels";

    // The scheduler's arguments for the main program's own command line (program name left
    // out): "/D" only when the whole line, upper-cased, is "/D".
    static QStringList Arguments(const QStringList& commandLine);

    // Ends every running scheduler of the user.
    static void End();
    // Starts the scheduler from folder, detached; false when it could not be started.
    static bool Start(const QString& folder, const QStringList& arguments);
};

} // namespace Tavrel
