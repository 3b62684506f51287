#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace Testing {

// Whether a crash here writes its core as a file in the crashing process's folder, so a test
// can look for it.
inline bool CoresAreFilesInTheWorkingFolder() {
    QFile pattern(QStringLiteral("/proc/sys/kernel/core_pattern"));
    if (!pattern.open(QIODevice::ReadOnly))
        return false;
    const QByteArray name = pattern.readAll().trimmed();
    return !name.isEmpty() && !name.contains('|') && !name.contains('/');
}

// Starts the process with the largest core size the user may allow, as a user with
// "ulimit -c unlimited" would, in folder; it ends with the test.
inline void AllowCores(QProcess& process, const QString& folder) {
    QDir().mkpath(folder);
    process.setWorkingDirectory(folder);
    process.setChildProcessModifier([] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        rlimit core{};
        getrlimit(RLIMIT_CORE, &core);
        core.rlim_cur = core.rlim_max;
        setrlimit(RLIMIT_CORE, &core);
    });
}

// The core size limit the running process has set for itself, as /proc shows it.
inline QByteArray CoreLimit(qint64 pid) {
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : limits.readAll().split('\n'))
        if (line.startsWith("Max core file size"))
            return line.mid(26).simplified().split(' ').value(0);
    return {};
}

// Waits until the process has closed its core size to 0 (it has reached its main()).
inline bool WaitForNoCores(qint64 pid) {
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (CoreLimit(pid) == "0")
            return true;
        QThread::msleep(20);
    }
    return false;
}

// Aborts the process (a signal whose default is to write a core) and returns the core files
// in folder.
inline QStringList CrashAndListCores(QProcess& process, const QString& folder) {
    ::kill(pid_t(process.processId()), SIGABRT);
    process.waitForFinished(30000);
    return QDir(folder).entryList({QStringLiteral("core*")}, QDir::Files);
}

} // namespace Testing
