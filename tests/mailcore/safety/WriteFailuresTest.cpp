// A full disk (through the file size limit, which root meets too) or an I/O error (through the
// write seam): every operation reports failure and every file keeps its old content.
#include "SafetyHome.h"

#include "foundation/Registry.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/RecordFiles.h"
#include "mailcore/services/MacroStore.h"
#include "mailcore/services/SignatureStore.h"
#include "mailcore/services/TemplateReader.h"
#include "mailcore/services/TemplateUpgrade.h"
#include "mailcore/services/TemplateWriter.h"
#include "platform/files/WriteFaults.h"
#include "platform/ini/IniFile.h"

#include <QDirIterator>
#include <QMap>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Mailcore;

namespace {

// Every write of a byte fails with EFBIG, as on a full disk, while it lives.
class FullDisk {
public:
    FullDisk() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &savedAction_);
        rlimit small = saved_;
        small.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        sigaction(SIGXFSZ, &savedAction_, nullptr);
    }

private:
    rlimit saved_{};
    struct sigaction savedAction_ {};
};

class IoError {
public:
    IoError() { Platform::WriteFaults::FailAfter(0); }
    ~IoError() { Platform::WriteFaults::Clear(); }
};

// A file that no rename or removal can replace while it lives: marked immutable where the file
// system and the user allow it (root on ext4), else through the file group's step seam.
class Unreplaceable {
public:
    explicit Unreplaceable(const QString& path) : path_(path) {
        immutable_ = Flag(FS_IMMUTABLE_FL);
        if (!immutable_)
            Platform::WriteFaults::FailStepsOn(path);
    }
    ~Unreplaceable() {
        if (immutable_)
            Flag(0);
        Platform::WriteFaults::Clear();
    }

private:
    bool Flag(int immutable) const {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = (flags & ~FS_IMMUTABLE_FL) | immutable;
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0)
            ::close(fd);
        return ok;
    }

    QString path_;
    bool immutable_ = false;
};

class WriteFailures : public SafetyHome {
protected:
    void SetUp() override {
        SafetyHome::SetUp();
        account = *Account("old").ToLine();
        Write(paths.psSMTPFile,
              (account + "\r\n" + *Account("other").ToLine() + "\r\n").toLatin1());
        ASSERT_TRUE(
            Platform::IniFile::Write(paths.psOptionsFile, "SMTP Account", "Default", account));
        for (const char* name : {"One", "Two"})
            ASSERT_TRUE(Signatures().SaveSignature("A", {}, name, QStringLiteral("text"), {}));
        ASSERT_TRUE(MacroStore(paths.psMacrosFile).TopUp());
        Write(paths.psTemplatesPath + "/head_T.dll", "[Head]\r\nSubject=plain subject\r\n");
        ASSERT_TRUE(Fundal::Registry().WriteRegKey(Fundal::Registry::REG_SZ,
                                                   Fundal::Registry::HKEY_CURRENT_USER,
                                                   "Software\\Zelo", "kept", "1"));
    }

    static SMTPAccount Account(const QString& server) {
        SMTPAccount a;
        a.Server = server + ".example.org";
        a.Port = "25";
        a.Logon = true;
        a.User = "u";
        a.Password = "pw";
        a.DispName = "Ann Lee";
        a.EmailAddr = "ann@example.org";
        return a;
    }

    // The files that differ between two snapshots.
    static QStringList Changed(const QMap<QString, QByteArray>& before,
                               const QMap<QString, QByteArray>& after) {
        QStringList changed;
        for (auto it = after.begin(); it != after.end(); ++it)
            if (before.value(it.key(), "<new>") != it.value())
                changed << it.key();
        for (auto it = before.begin(); it != before.end(); ++it)
            if (!after.contains(it.key()))
                changed << it.key();
        return changed;
    }

    // Every file of the data and config folders with its bytes.
    QMap<QString, QByteArray> Snapshot() const {
        QMap<QString, QByteArray> files;
        QDirIterator it(Home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(".corvimo.lock"))
                files.insert(path.mid(Home().size()), Read(path));
        }
        return files;
    }

    const DataPaths& paths = DataFolders::Paths();
    SignatureStore Signatures() const { return {paths.psSignsPath, paths.psSignsFile}; }
    QString account;
};

} // namespace

TEST_F(WriteFailures, EveryOperationFailsAndLeavesTheOldState) {
    const QString longName(300, u'n');
    const struct {
        const char* name;
        std::function<bool()> operation;
    } operations[] = {
        {"account E",
         [&] {
             return !RecordFiles::SaveSMTPAccount("EN", {}, Account("new"), account).isEmpty();
         }},
        {"account ED",
         [&] {
             return !RecordFiles::SaveSMTPAccount("ED", {}, Account("new"), account).isEmpty();
         }},
        {"account D",
         [&] {
             RecordFiles::SaveSMTPAccount("D", account);
             return !Read(paths.psSMTPFile).contains(account.toLatin1());
         }},
        {"signature A",
         [&] {
             return Signatures().SaveSignature("A", {}, "Three", "text 3", {});
         }},
        {"signature M",
         [&] {
             return Signatures().SaveSignature("M", "One", {}, "new text", {});
         }},
        {"signature M linked",
         [&] {
             return Signatures().SaveSignature("M", "One", {}, {}, Home() + "/mine.txt");
         }},
        {"signature R",
         [&] {
             return Signatures().SaveSignature("R", "One", "Uno", {}, {});
         }},
        {"signature D",
         [&] {
             return Signatures().SaveSignature("D", "Two", {}, {}, {});
         }},
        {"macro refresh",
         [&] {
             return MacroStore(paths.psMacrosFile).UpdateMyMacros(account);
         }},
        {"options defaults",
         [&] {
             return Options().WriteDefaultOptions();
         }},
        {"template upgrade",
         [&] {
             return TemplateUpgrade(paths.psTemplatesPath, paths.psOptionsFile).UpgradeTemplates();
         }},
        {"registry value",
         [&] {
             return Fundal::Registry().WriteRegKey(Fundal::Registry::REG_SZ,
                                                   Fundal::Registry::HKEY_CURRENT_USER,
                                                   "Software\\Zelo", "new", "2");
         }},
    };
    const char* const faults[] = {"full disk", "I/O error"};
    for (const char* fault : faults) {
        for (const auto& op : operations) {
            SCOPED_TRACE(std::string(fault) + ": " + op.name);
            const auto before = Snapshot();
            const std::string slot = Options::Shared().psSMTPOpt[0].toStdString();
            bool result = true;
            if (fault == faults[0]) {
                FullDisk disk;
                result = op.operation();
            } else {
                IoError error;
                result = op.operation();
            }
            EXPECT_FALSE(result);
            EXPECT_EQ(Changed(before, Snapshot()).join(u' ').toStdString(), "");
            EXPECT_EQ(Options::Shared().psSMTPOpt[0].toStdString(), slot);
        }
    }
}

// A name too long for a file name gets no content file, so it gets no line either.
TEST_F(WriteFailures, SignatureWhoseTextCannotBeStoredIsNotAdded) {
    const auto before = Snapshot();
    EXPECT_FALSE(Signatures().SaveSignature("A", {}, QString(300, u'n'), "text", {}));
    EXPECT_EQ(Changed(before, Snapshot()), QStringList());
}

// Each write of a template save in turn fails (the new content, head and list line, and the
// record of the change), and then each of its renames, once: the save reports it and every file
// of the templates, the schedule too, is as before, byte for byte, and stays so (nothing
// completes a failed save later). Once nothing fails, the new template reads back.
TEST_F(WriteFailures, TemplateSavedWholeOrNotAtAll) {
    const TemplateWriter writer(paths.psTemplatesPath);
    TemplateData old;
    old.Subject = "old subject";
    old.To = "old@example.org";
    old.Content = "<p>old</p>";
    ASSERT_TRUE(writer.Write("Weekly", old).Written);
    Write(paths.psTemplatesPath + "/sche_Weekly.dll", "Daily     08:00\r\n");
    TemplateData next = old;
    next.Subject = "new subject";
    next.To = "new@example.org";
    next.Content = "<p>new</p>";
    const struct {
        const char* what;
        std::function<void(int)> arm;
        int weekly, monthly; // failures until the save goes through
    } seams[] = {
        {"writes: content, head, list, record", Platform::WriteFaults::FailAfter, 3, 4},
        {"renames: content, head, list", Platform::WriteFaults::FailStepAfter, 2, 3},
    };
    for (const auto& seam : seams) {
        ASSERT_TRUE(writer.Write("Weekly", old).Written);
        QFile::remove(paths.psTemplatesPath + "/head_Monthly.dll");
        QFile::remove(paths.psTemplatesPath + "/content_Monthly.dll");
        Write(paths.psTemplatesFile, "Weekly\r\n");
        for (const QString name : {"Weekly", "Monthly"}) {
            SCOPED_TRACE(seam.what + (" " + name.toStdString()));
            int failures = 0;
            for (;; ++failures) {
                const auto before = Snapshot();
                TemplateWriter::Result result;
                {
                    seam.arm(failures);
                    result = writer.Write(name, next);
                    Platform::WriteFaults::Clear();
                }
                if (result.Written)
                    break;
                EXPECT_FALSE(result.FailedFile.isEmpty());
                EXPECT_EQ(Changed(before, Snapshot()).join(u' ').toStdString(), "") << failures;
                const TemplateData read = TemplateReader(paths.psTemplatesPath).Read(name);
                EXPECT_EQ(Changed(before, Snapshot()).join(u' ').toStdString(), "") << failures;
                EXPECT_EQ(read.Exists, name == u"Weekly");
                EXPECT_EQ(read.Subject, read.Exists ? "old subject" : "");
                EXPECT_EQ(read.Content, read.Exists ? "<p>old</p>" : "");
                ASSERT_LT(failures, 10);
            }
            EXPECT_EQ(failures, name == u"Weekly" ? seam.weekly : seam.monthly);
            const TemplateData read = TemplateReader(paths.psTemplatesPath).Read(name);
            EXPECT_EQ(read.Subject, "new subject");
            EXPECT_EQ(read.To, "new@example.org");
            EXPECT_EQ(read.Content, "<p>new</p>");
        }
        EXPECT_EQ(Read(paths.psTemplatesPath + "/sche_Weekly.dll"), "Daily     08:00\r\n");
        EXPECT_EQ(Read(paths.psTemplatesFile), "Weekly\r\nMonthly\r\n");
    }
}

// A save whose target cannot be replaced, whichever of its files that is: the save names it,
// every file is as before and no journal is left, so the folder takes the next change, and once
// the obstacle is gone the same save goes through.
TEST_F(WriteFailures, TemplateSaveMeetingAFileThatCannotBeReplacedLeavesTheFolderAsBefore) {
    const TemplateWriter writer(paths.psTemplatesPath);
    TemplateData old;
    old.Subject = "old subject";
    old.Content = "<p>old</p>";
    TemplateData next = old;
    next.Subject = "new subject";
    next.Content = "<p>new</p>";
    const QString folder = paths.psTemplatesPath;
    const struct {
        const char* name;
        const char* fixed; // the file of the save that cannot be replaced
    } cases[] = {
        {"Weekly", "content_Weekly.dll"},
        {"Weekly", "head_Weekly.dll"},
        {"Fresh", "templates.dll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.fixed);
        ASSERT_TRUE(writer.Write("Weekly", old).Written);
        ASSERT_TRUE(writer.Write("Spare", old).Written);
        QFile::remove(folder + "/head_Fresh.dll");
        QFile::remove(folder + "/content_Fresh.dll");
        Write(paths.psTemplatesFile, "Weekly\r\nSpare\r\n");
        const QString fixed = folder + u'/' + QLatin1String(c.fixed);
        ASSERT_TRUE(QFileInfo(fixed).isFile());
        const auto before = Snapshot();
        {
            const Unreplaceable obstacle(fixed);
            const TemplateWriter::Result result = writer.Write(c.name, next);
            EXPECT_FALSE(result.Written);
            EXPECT_EQ(result.FailedFile, fixed);
            EXPECT_EQ(Changed(before, Snapshot()).join(u' ').toStdString(), "");
            EXPECT_FALSE(QFileInfo::exists(folder + "/.corvimo-journal"));
            // Another template's change goes ahead beside the obstacle.
            EXPECT_TRUE(writer.Write("Spare", next).Written);
            EXPECT_EQ(TemplateReader(folder).Read("Spare").Subject, "new subject");
        }
        EXPECT_TRUE(writer.Write(c.name, next).Written);
        const TemplateData read = TemplateReader(folder).Read(c.name);
        EXPECT_EQ(read.Subject, "new subject");
        EXPECT_EQ(read.Content, "<p>new</p>");
        EXPECT_EQ(Read(paths.psTemplatesFile).count(c.name), 1);
    }
}
