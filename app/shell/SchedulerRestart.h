#pragma once

#include <QString>
#include <QStringList>

namespace Tavrel {

// The scheduler program beside the main program: the one that serves this data folder is
// ended gently and started again at each start-up, with "/D" when the main program has it.
// Schedulers of other data folders and users are never touched.
class SchedulerRestart {
public:
    static constexpr auto Executable = "tavrels";
    // How long a scheduler may take to finish the message it is sending before it is killed.
    static constexpr int StopTimeoutMs = 30000;

    // The scheduler's arguments for the main program's own command line (program name left
    // out): "/D" only when the whole line, upper-cased, is "/D".
    static QStringList Arguments(const QStringList& commandLine);

    // Asks the scheduler that serves dataFolder to stop (it finishes its current message and
    // records where it stopped) and waits for it; kills it only after the time-out. Nothing
    // happens when none runs.
    static void End(const QString& dataFolder, int timeoutMs = StopTimeoutMs);
    // The same for the data folder of this program.
    static void End();
    // Starts the scheduler from folder, detached; false when it could not be started.
    static bool Start(const QString& folder, const QStringList& arguments);
};

} // namespace Tavrel
