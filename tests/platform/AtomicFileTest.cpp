// Whole-file replacement: what a replaced file keeps (mode, links, read-only), what a killed
// writer leaves and how it is cleaned up.
#include "platform/files/AtomicFileAppender.h"
#include "platform/files/WriteFaults.h"
#include "platform/ini/IniFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Platform::AtomicFile;

namespace {

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

mode_t Mode(const QString& path) {
    struct stat info {};
    lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

QStringList Names(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// A rewrite keeps the file's mode, read-only included, and writes through a link the user made.
TEST(AtomicFile, RewriteKeepsModeAndLinks) {
    QTemporaryDir folder;
    const QString file = folder.filePath("options.dll");
    for (const mode_t mode : {0600, 0640, 0444}) {
        SCOPED_TRACE(mode);
        Write(file, "[A]\r\nold=1\r\n");
        ASSERT_EQ(chmod(QFile::encodeName(file).constData(), mode), 0);
        EXPECT_TRUE(Platform::IniFile::Write(file, "A", "new", "2"));
        EXPECT_EQ(Read(file), "[A]\r\nold=1\r\nnew=2\r\n");
        EXPECT_EQ(Mode(file), mode);
    }
    const QString link = folder.filePath("linked.dll");
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_TRUE(Platform::IniFile::Write(link, "A", "more", "3"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Platform::IniFile::Read(file, "A", "more"), "3");
}

// A writer killed before its rename leaves its temporary file; the next start removes it, but
// never one that a live writer still holds.
TEST(AtomicFile, StaleTemporaryFilesAreRemovedLiveOnesKept) {
    QTemporaryDir folder;
    const QString stale = folder.filePath(".corvimo-tmp-smtp.dll.AbC123");
    const QString live = folder.filePath(".corvimo-tmp-proxy.dll.XyZ789");
    Write(stale, "half");
    Write(live, "being written");
    Write(folder.filePath("smtp.dll"), "kept");
    const int held = open(QFile::encodeName(live).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    AtomicFile::RemoveStale(folder.path());
    EXPECT_EQ(Names(folder.path()), (QStringList{".corvimo-tmp-proxy.dll.XyZ789", "smtp.dll"}));
    close(held);
    AtomicFile::RemoveStale(folder.path());
    EXPECT_EQ(Names(folder.path()), QStringList{"smtp.dll"});
}

TEST(AtomicFile, FailedWriteLeavesOldFileAndNoTemporary) {
    QTemporaryDir folder;
    const QString file = folder.filePath("records.dll");
    Write(file, "old\r\n");
    Platform::WriteFaults::FailAfter(0);
    EXPECT_FALSE(AtomicFile::Replace(file, "new\r\n"));
    EXPECT_FALSE(AtomicFile::Append(file, "more\r\n"));
    Platform::WriteFaults::Clear();
    EXPECT_EQ(Read(file), "old\r\n");
    QStringList names = Names(folder.path());
    names.removeAll(".corvimo.lock");
    EXPECT_EQ(names, QStringList{"records.dll"});
}

// One opening for many lines: a failed line is taken back and the next one still lands, a sync
// started in the background is waited for, and a first line that fails leaves no file.
TEST(AtomicFile, AppenderAddsLinesAndTakesBackAFailedOne) {
    QTemporaryDir folder;
    const QString file = folder.filePath("run.dll");
    {
        AtomicFile::Appender appender(file);
        Platform::WriteFaults::FailAfter(0);
        EXPECT_FALSE(appender.Append("first\r\n"));
        Platform::WriteFaults::Clear();
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_TRUE(appender.Append("a\r\n", AtomicFile::Durability::Cached));
        appender.StartSync();
        EXPECT_TRUE(appender.Append("b\r\n", AtomicFile::Durability::Cached));
        EXPECT_TRUE(appender.WaitForSync());
        Platform::WriteFaults::FailAfter(0);
        EXPECT_FALSE(appender.Append("torn\r\n"));
        Platform::WriteFaults::Clear();
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_TRUE(appender.Append("c\r\n"));
        EXPECT_TRUE(appender.Sync());
    }
    EXPECT_EQ(Read(file), "a\r\nb\r\nc\r\n");
    EXPECT_TRUE(AtomicFile::Append(file, "d\r\n"));
    EXPECT_EQ(Read(file), "a\r\nb\r\nc\r\nd\r\n");
}

// A file replaced under the appender (its folder swapped for a copy) is brought up to what the
// appender wrote before the next line: a copy taken earlier gets the lines it lacks, one that
// holds anything else is replaced whole. A file removed fails the next line, and what it held
// is kept for a writer that takes up elsewhere.
TEST(AtomicFile, AppenderBringsAFileReplacedUnderItUpToWhatItWrote) {
    const struct {
        const char* name;
        std::optional<QByteArray> replacement; // nothing: removed
        QByteArray after;                      // the file after the next line
    } cases[] = {
        {"a copy taken after the first line", QByteArray("a\r\n"), "a\r\nb\r\nc\r\n"},
        {"an empty copy", QByteArray(), "a\r\nb\r\nc\r\n"},
        {"a copy as it stands", QByteArray("a\r\nb\r\n"), "a\r\nb\r\nc\r\n"},
        {"another file", QByteArray("x\r\n"), "a\r\nb\r\nc\r\n"},
        {"a longer file", QByteArray("a\r\nb\r\nx\r\n"), "a\r\nb\r\nc\r\n"},
        {"removed", std::nullopt, "<missing>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString file = folder.filePath("run.dll");
        AtomicFile::Appender appender(file);
        ASSERT_TRUE(appender.Append("a\r\n"));
        ASSERT_TRUE(appender.Append("b\r\n"));
        ASSERT_TRUE(QFile::remove(file));
        if (c.replacement)
            ASSERT_TRUE(AtomicFile::Replace(file, *c.replacement));
        EXPECT_EQ(appender.Append("c\r\n"), c.replacement.has_value());
        EXPECT_EQ(Read(file), c.after);
        EXPECT_EQ(appender.Written(), c.replacement ? c.after : QByteArray("a\r\nb\r\n"));
    }
}

// A sync that fails on the appender's thread is reported once, with its reason, and the lines
// appended after it are still synced.
TEST(AtomicFile, AppenderReportsAFailedBackgroundSyncOnce) {
    QTemporaryDir folder;
    AtomicFile::Appender appender(folder.filePath("run.dll"));
    ASSERT_TRUE(appender.Append("a\r\n", AtomicFile::Durability::Cached));
    Platform::WriteFaults::FailSyncs();
    appender.StartSync();
    errno = 0;
    EXPECT_FALSE(appender.WaitForSync());
    EXPECT_EQ(errno, EIO);
    Platform::WriteFaults::Clear();
    EXPECT_FALSE(appender.SyncFailed());
    ASSERT_TRUE(appender.Append("b\r\n", AtomicFile::Durability::Cached));
    appender.StartSync();
    EXPECT_TRUE(appender.WaitForSync());
    EXPECT_EQ(Read(folder.filePath("run.dll")), "a\r\nb\r\n");
}

// At the file-size limit a write fails instead of ending the program (SIGXFSZ), and the part
// of a line that got in is taken back; a replacement leaves the old file and no temporary.
TEST(AtomicFile, AFileSizeLimitFailsTheWriteAndLeavesNoTornLine) {
    QTemporaryDir folder;
    const QString log = folder.filePath("202601.log");
    const QString records = folder.filePath("smtp.dll");
    Write(log, "first\r\n");
    Write(records, "old\r\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 24; // the long line gets half way
        setrlimit(RLIMIT_FSIZE, &limit);
        const QByteArray tooLong = QByteArray(30, 'x') + "\r\n";
        AtomicFile::Appender appender(log);
        const bool ok = !AtomicFile::Append(log, tooLong) && !appender.Append(tooLong) &&
                        appender.Append("short\r\n") &&
                        !AtomicFile::Replace(records, QByteArray(100, 'y'));
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read(log), "first\r\nshort\r\n");
    EXPECT_EQ(Read(records), "old\r\n");
    // No temporary file left; the lock file is the append's.
    EXPECT_EQ(Names(folder.path()), (QStringList{".corvimo.lock", "202601.log", "smtp.dll"}));
}

// As an ordinary user (CI runs as root, which ignores modes): a read-only file in a folder the
// user may write to is rewritten and stays read-only.
TEST(AtomicFile, ReadOnlyFileIsRewrittenForAnOrdinaryUser) {
    const QByteArray given = qgetenv("CORVIMO_READONLY_FILE");
    if (!given.isEmpty()) { // the child, run as nobody
        const QString file = QString::fromLocal8Bit(given);
        EXPECT_TRUE(Platform::IniFile::Write(file, "A", "new", "2"));
        EXPECT_EQ(Platform::IniFile::Read(file, "A", "new"), "2");
        EXPECT_EQ(Mode(file), 0444u);
        return;
    }
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    const passwd* nobody = getpwnam("nobody");
    if (setpriv.isEmpty() || !nobody)
        GTEST_SKIP() << "no setpriv or no user nobody";
    QTemporaryDir folder(QDir::tempPath() + "/corvimo-readonly-XXXXXX");
    ASSERT_EQ(chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
    const QString file = folder.filePath("options.dll");
    Write(file, "[A]\r\nold=1\r\n");
    ASSERT_EQ(chown(QFile::encodeName(file).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0444), 0);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CORVIMO_READONLY_FILE", file);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {"--reuid=" + QString::number(nobody->pw_uid),
                          "--regid=" + QString::number(nobody->pw_gid), "--clear-groups",
                          QCoreApplication::applicationFilePath(),
                          "--gtest_filter=AtomicFile.ReadOnlyFileIsRewrittenForAnOrdinaryUser"});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    EXPECT_EQ(Read(file), "[A]\r\nold=1\r\nnew=2\r\n");
    EXPECT_EQ(Mode(file), 0444u);
}
