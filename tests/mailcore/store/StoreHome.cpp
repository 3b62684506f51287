/*
 * Points the XDG data, config and data-dirs variables at folders inside a temporary directory for
 * each test and restores them afterwards, and runs single tests of this binary in child processes.
 * StartChild passes the parent's data and config folders to the child through two extra variables.
 * In the child, AdoptParentHome copies them back into the XDG variables so both processes use the
 * same files. Finish waits for the child, collects its exit code and standard output, and kills a
 * child that runs too long.
 */
#include "StoreHome.h"

#include "mailcore/ErrorPolicy.h"
#include "mailcore/data/DataFolders.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// These variables carry the parent's folders to a child, and ChildData being set is what marks a
// process as a child.
const char* const ChildData = "CORVIMO_STORE_PARENT_DATA";
const char* const ChildConfig = "CORVIMO_STORE_PARENT_CONFIG";

} // namespace

void StoreHome::SetUp() {
    // The temporary home is made along with the fixture, so each test gets folders of its own.
    ASSERT_TRUE(home.isValid());
    // The previous values are saved before the test values are set, so TearDown can put them back.
    savedData = qgetenv("XDG_DATA_HOME");
    savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", DataHome().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", ConfigHome().toLocal8Bit());
    savedDirs = qgetenv("XDG_DATA_DIRS");
    // The common folder comes first in the search list, ahead of the system share folder.
    qputenv("XDG_DATA_DIRS", (CommonHome() + QStringLiteral(":/usr/share")).toLocal8Bit());
    Mailcore::ErrorPolicy::Debug(false);
}

void StoreHome::TearDown() {
    qputenv("XDG_DATA_HOME", savedData);
    qputenv("XDG_CONFIG_HOME", savedConfig);
    qputenv("XDG_DATA_DIRS", savedDirs);
}

std::unique_ptr<QProcess> StoreHome::StartChild(const QString& test,
                                                const QProcessEnvironment& extra) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extra);
    // These are inserted after extra so that extra cannot point the child at other folders.
    env.insert(QLatin1String(ChildData), DataHome());
    env.insert(QLatin1String(ChildConfig), ConfigHome());
    auto child = std::make_unique<QProcess>();
    child->setProcessEnvironment(env);
    // The child's error output goes straight to the parent's, while its standard output is kept
    // for Run.
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child is this same binary filtered down to one test.
    child->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=") + test});
    return child;
}

StoreHome::Run StoreHome::Finish(QProcess& child, int timeoutMs) {
    Run run;
    // On timeout the child is killed and waited for, and the Run keeps exit code -1 with no
    // output.
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        return run;
    }
    // A crash gives -1 instead of whatever exitCode reports.
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.output = QString::fromUtf8(child.readAllStandardOutput());
    return run;
}

StoreHome::Run StoreHome::RunChild(const QString& test, const QProcessEnvironment& extra,
                                   int timeoutMs) const {
    // The unique_ptr lives until the end of this statement, so the process object outlives Finish.
    return Finish(*StartChild(test, extra), timeoutMs);
}

QByteArray StoreHome::Read(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, just like an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void StoreHome::Write(const QString& path, const QByteArray& content) {
    QFile file(path);
    // Truncate drops any earlier content, and a failed ASSERT stops only this helper.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

bool AdoptParentHome() {
    // No parent folder set means a normal run.
    if (qEnvironmentVariableIsEmpty(ChildData))
        return false;
    qputenv("XDG_DATA_HOME", qgetenv(ChildData));
    qputenv("XDG_CONFIG_HOME", qgetenv(ChildConfig));
    return true;
}
