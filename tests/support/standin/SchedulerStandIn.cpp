// Stands in for the scheduler program in the main program's tests: holds the scheduler's locks
// for its data folder, as the scheduler does, appends its process id and arguments to the file
// named by CORVIMO_STANDIN_LOG, says "locked" on its output, then waits to be ended (at most two
// minutes, so a failed test leaves nothing running for long). Another copy holding the lock
// already: it ends at once, with exit code 1.
#include "platform/process/FolderInstanceLock.h"
#include "platform/process/InstanceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char* argv[]) {
    // The lock names the program by the application's name, its executable's by default.
    const QCoreApplication app(argc, argv);
    const QString dataFolder =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
        QStringLiteral("/Zelo/Korb");
    Platform::InstanceLock lock(QStringLiteral("tavrels"), dataFolder);
    if (!lock.TryLock())
        return 1;
    // The lock in the data folder itself, once it is there.
    Platform::FolderInstanceLock inFolder(dataFolder, QStringLiteral("tavrels"),
                                          Platform::FolderInstanceLock::Hold::FileAndFolder);
    const auto state = inFolder.Take();
    if (state == Platform::FolderInstanceLock::State::HeldElsewhere ||
        state == Platform::FolderInstanceLock::State::Unusable)
        return 1;
    std::printf("locked\n");
    std::fflush(stdout);
    if (const char* log = std::getenv("CORVIMO_STANDIN_LOG")) {
        if (FILE* file = std::fopen(log, "a")) {
            std::fprintf(file, "%d", static_cast<int>(getpid()));
            for (int i = 1; i < argc; ++i)
                std::fprintf(file, "\t%s", argv[i]);
            std::fprintf(file, "\n");
            std::fclose(file);
        }
    }
    QThread::sleep(120);
    return 0;
}
