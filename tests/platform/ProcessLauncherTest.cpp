// Programs start without a shell: the whole text names one program, never a command line.
#include "platform/process/ProcessLauncher.h"

#include <gtest/gtest.h>

#include <csignal>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

using Platform::ProcessLauncher;

namespace {

// An executable script that leaves a mark beside itself when it runs.
QString MarkingProgram(const QTemporaryDir& folder, const QString& name) {
    const QString path = folder.filePath(name);
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\ntouch \"$0.ran\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

bool AppearsWithin(const QString& path, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!QFileInfo::exists(path)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

TEST(ProcessLauncherTest, RunsAProgramNamedByTheWholeText) {
    QTemporaryDir folder;
    const QString program = MarkingProgram(folder, QStringLiteral("my program"));
    EXPECT_TRUE(ProcessLauncher::Run(program));
    EXPECT_TRUE(AppearsWithin(program + QStringLiteral(".ran"), 5000));
}

TEST(ProcessLauncherTest, ShellSyntaxIsNoCommand) {
    QTemporaryDir folder;
    const QString program = MarkingProgram(folder, QStringLiteral("prog"));
    const QString injected = folder.filePath(QStringLiteral("injected"));
    const QStringList texts = {QString(program + QStringLiteral("; touch ") + injected),
                               QString(QStringLiteral("touch ") + injected),
                               QString(QStringLiteral("$(touch ") + injected + u')')};
    for (const QString& text : texts) {
        EXPECT_FALSE(ProcessLauncher::Run(text)) << text.toStdString();
    }
    EXPECT_FALSE(ProcessLauncher::Run(QString()));
    EXPECT_FALSE(AppearsWithin(injected, 500));
    EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral(".ran")));
}

// The scheduler is started this way: its own folder, its arguments as given, no signal left
// ignored by this program, and no zombie left behind that would still answer to its id.
TEST(ProcessLauncherTest, SpawnStartsInTheFolderAndLeavesNoZombie) {
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("record"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n{ pwd; printf '%s|' \"$@\"; echo; grep SigIgn /proc/$$/status; "
                 "echo $$; } > \"$0.out.tmp\" && mv \"$0.out.tmp\" \"$0.out\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString here = folder.filePath(QStringLiteral("work here"));
    ASSERT_TRUE(QDir().mkpath(here));
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    const bool started = ProcessLauncher::Spawn(
        program, {QStringLiteral("/D"), QStringLiteral("two words"), QString()}, here);
    std::signal(SIGPIPE, previous);
    ASSERT_TRUE(started);
    ASSERT_TRUE(AppearsWithin(program + QStringLiteral(".out"), 5000));
    QFile out(program + QStringLiteral(".out"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(out.readAll()).split(u'\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], here);
    EXPECT_EQ(lines[1], QStringLiteral("/D|two words||"));
    const qulonglong ignored = lines[2].split(u'\t').value(1).toULongLong(nullptr, 16);
    EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0ULL) << "SIGPIPE is still ignored";
    const QString proc = QStringLiteral("/proc/") + lines[3];
    QDeadlineTimer deadline(5000);
    while (QFileInfo::exists(proc) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_FALSE(QFileInfo::exists(proc)) << "the ended program is still a zombie";

    EXPECT_FALSE(ProcessLauncher::Spawn(folder.filePath(QStringLiteral("missing")), {}));
}
