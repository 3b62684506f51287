/*
 * Starts a virtual X server and the openbox window manager as child processes for tests, and stops
 * them when the object ends. The constructor reads Xvfb's display number from a pipe, sets
 * DISPLAY, then waits for openbox to touch a marker file. name_ is set only when both came up. The
 * destructor stops the window manager before the server.
 */
#include "DisplayServer.h"
#include "tests/support/PollWait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Testing {

namespace {

// Returns the child's pid to the parent. keepOpen is the one descriptor above 2 the child keeps.
pid_t Spawn(const QList<QByteArray>& arguments, int keepOpen = -1) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Ends with the test process however that ends, killed or timed out included.
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
        _exit(127);
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepOpen)
            close(fd);
    std::vector<char*> argv;
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

} // namespace

DisplayServer::DisplayServer(int width, int height) {
    int ready[2];
    if (pipe(ready) != 0)
        return;
    const QByteArray screen = QByteArray::number(width) + 'x' + QByteArray::number(height) + "x24";
    server_ = Spawn({"Xvfb", "-displayfd", QByteArray::number(ready[1]), "-screen", "0", screen,
                     "-nolisten", "tcp"},
                    ready[1]);
    // Without this close, the read below would never see end of file if Xvfb died silently.
    close(ready[1]);
    // Xvfb writes its display number once clients can connect.
    QByteArray number;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    // Xvfb failed, so name_ stays empty; any pid is still stopped by the destructor.
    if (number.isEmpty())
        return;
    const QByteArray display = ':' + number;
    qputenv("DISPLAY", display);

    // openbox runs its start-up command once it manages the screen.
    QTemporaryDir marks;
    const QString started = marks.filePath(QStringLiteral("started"));
    manager_ = Spawn({"openbox", "--sm-disable", "--startup", "touch " + started.toLocal8Bit()});
    // Polls every 20 ms for up to BusyMachineMs.
    for (int waited = 0; waited < Testing::BusyMachineMs && !QFile::exists(started); waited += 20)
        QThread::msleep(20);
    if (QFile::exists(started))
        name_ = QString::fromLatin1(display);
}

DisplayServer::~DisplayServer() {
    Stop(manager_);
    Stop(server_);
}

void DisplayServer::Stop(pid_t& pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    // Resetting to -1 makes a second Stop do nothing.
    pid = -1;
}

} // namespace Testing
