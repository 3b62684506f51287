/*
 * Starts programs with posix_spawnp rather than through a shell, so every argument reaches the
 * program as one word. Run sorts typed text into cases: an executable file is spawned, any other
 * existing path or an address goes to Open, which hands it to xdg-open, and anything else is
 * looked up on PATH. Every start ends in Spawn, which gives the new child's id to
 * ChildReaper::Collect once the spawn has succeeded.
 */
#include "platform/process/ProcessLauncher.h"

#include "platform/process/ChildReaper.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <csignal>
#include <spawn.h>
#include <vector>

extern char** environ;

namespace Platform {

bool ProcessLauncher::Open(const QString& target) {
    if (target.isEmpty())
        return false;
    return Spawn(QStringLiteral("xdg-open"), {target});
}

bool ProcessLauncher::Run(const QString& command) {
    const QString target = command.trimmed();
    if (target.isEmpty())
        return false;
    const QFileInfo info(target);
    if (info.isFile() && info.isExecutable())
        return Spawn(info.absoluteFilePath(), {});
    // A folder or a file without execute permission lands here and is opened rather than run.
    if (info.exists())
        return Open(target);
    const QUrl url(target, QUrl::StrictMode);
    // A scheme must have two or more characters, so text such as "c:notes" is not taken for an
    // address and falls through to the PATH lookup.
    if (url.isValid() && url.scheme().size() > 1)
        return Open(target);
    const QString program = QStandardPaths::findExecutable(target);
    if (!program.isEmpty())
        return Spawn(program, {});
    return false;
}

bool ProcessLauncher::Spawn(const QString& program, const QStringList& arguments,
                            const QString& folder, qint64* started) {
    // words owns the bytes and argv only points into them, so words must live until posix_spawnp
    // returns and must not change size once argv is built.
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray where = QFile::encodeName(folder);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, where.constData());
    // The child starts with no signal blocked or ignored, whatever this program set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The empty mask and the all-signals default take effect only because their flags are set
    // below.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Its own session: a terminal's Ctrl-C or hang-up that ends this program leaves it running.
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // posix_spawnp gives an error number as its result instead of setting errno; zero means the
    // child was started.
    const int failed =
        posix_spawnp(&pid, argv.front(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return false;
    // The id is handed over only for a started child, so a failed spawn never reaches ChildReaper.
    ChildReaper::Collect(pid);
    if (started)
        *started = pid;
    return true;
}

} // namespace Platform
