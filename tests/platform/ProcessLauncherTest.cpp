// Programs start without a shell: the whole text names one program, never a command line.
#include "platform/process/ProcessLauncher.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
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
