// Two processes write different keys or lines of one file at the same time; each rewrite reads
// the file afresh under the folder lock, so nothing either of them wrote is lost.
#include "SafetyHome.h"

#include "foundation/Registry.h"
#include "foundation/TxtFile.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/services/TemplateReader.h"
#include "mailcore/services/TemplateWriter.h"
#include "platform/files/FolderLock.h"
#include "platform/ini/IniFile.h"

#include <QSet>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Writes = 300;

class TwoWriters : public SafetyHome {
protected:
    // Runs write(writer, i) for i below Writes in two processes at once.
    static void Race(const std::function<void(char writer, int i)>& write) {
        pid_t children[2];
        const char writers[2] = {'a', 'b'};
        for (int c = 0; c < 2; ++c) {
            children[c] = fork();
            ASSERT_GE(children[c], 0);
            if (children[c] == 0) {
                for (int i = 0; i < Writes; ++i)
                    write(writers[c], i);
                _exit(0);
            }
        }
        for (const pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    }
    static QString Key(char writer, int i) { return QStringLiteral("%1%2").arg(writer).arg(i); }
};

} // namespace

TEST_F(TwoWriters, IniKeysAllSurvive) {
    const QString file = Home() + "/shared.ini";
    Race([&](char writer, int i) {
        Platform::IniFile::Write(file, "Keys", Key(writer, i), QStringLiteral("v%1").arg(i));
    });
    for (const char writer : {'a', 'b'})
        for (int i = 0; i < Writes; ++i)
            ASSERT_EQ(Platform::IniFile::Read(file, "Keys", Key(writer, i)),
                      QStringLiteral("v%1").arg(i))
                << writer << i;
}

TEST_F(TwoWriters, RegistryValuesAllSurvive) {
    const QString path = QStringLiteral("Software\\Zelo\\Shared");
    Race([&](char writer, int i) {
        Fundal::Registry().WriteRegKey(Fundal::Registry::REG_SZ,
                                       Fundal::Registry::HKEY_CURRENT_USER, path, Key(writer, i),
                                       QStringLiteral("v%1").arg(i));
    });
    EXPECT_EQ(Fundal::Registry().GetRegKeyItems(Fundal::Registry::HKEY_CURRENT_USER, path),
              2 * Writes);
}

// Appends and rewrites of one record file: every line is there once, in its edited form.
TEST_F(TwoWriters, RecordLinesAllSurvive) {
    const QString file = Home() + "/data/Zelo/Korb/data/senders.dll";
    { const Platform::FolderLock made(QFileInfo(file).absolutePath()); } // as after a first edit
    Race([&](char writer, int i) {
        const Fundal::TxtFile txt;
        const QString line = Key(writer, i) + "\t" + Key(writer, i) + "@example.org\t";
        txt.AppendLine(file, line);
        txt.ModifyLine(file, line, line + "edited");
    });
    const QStringList lines = QString::fromLatin1(Read(file)).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 2 * Writes);
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()).size(), 2 * Writes);
    for (const QString& line : lines)
        EXPECT_TRUE(line.endsWith(u"edited")) << line.toStdString();
}

// The scheduler reading a template while the main program saves it again and again reads one
// save whole: subject, recipients and body of the same save.
TEST_F(TwoWriters, AReaderNeverSeesAMixedTemplate) {
    const QString folder = Mailcore::DataFolders::Paths().psTemplatesPath;
    const auto save = [&](int i) {
        Mailcore::TemplateData data;
        data.Subject = QStringLiteral("s%1").arg(i);
        data.To = QStringLiteral("to%1@example.org").arg(i);
        data.Content = QString(4000, u'x') + QStringLiteral("c%1").arg(i);
        return Mailcore::TemplateWriter(folder).Write("Weekly", data).Written;
    };
    ASSERT_TRUE(save(0));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int i = 1; i <= Writes; ++i)
            if (!save(i))
                _exit(1);
        _exit(0);
    }
    int reads = 0, status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        const Mailcore::TemplateData read = Mailcore::TemplateReader(folder).Read("Weekly");
        const QString tag = read.Subject.mid(1);
        ASSERT_EQ(read.To, "to" + tag + "@example.org");
        ASSERT_TRUE(read.Content.endsWith(u'c' + tag)) << tag.toStdString();
        ++reads;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GT(reads, 0);
}
