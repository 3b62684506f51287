// Writers that read or append while another rewrites the same file by rename: the folder's lock
// keeps them apart from the first write on, so nothing is lost or stored twice.
#include "SafetyHome.h"

#include "mailcore/data/DataFolders.h"
#include "mailcore/data/InputPrompts.h"
#include "mailcore/sending/SendLog.h"
#include "mailcore/transfer/LogsImport.h"
#include "mailcore/transfer/TreeCopier.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

using namespace Mailcore;

namespace {

class LockedWrites : public SafetyHome {};

QStringList Lines(const QByteArray& bytes) {
    return QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

// The scheduler logs while the logs are imported for the first time into a folder that has no
// lock file yet (made by an older version): every line logged is there once, beside the
// imported block. Several writers keep appends in flight at the moment the import begins.
TEST_F(LockedWrites, ALogLineWrittenDuringTheFirstImportOfLogsIsKept) {
    constexpr int Writers = 4;
    const QString line(1 << 16, u'x');
    const QString imported = SendLog::Separator() + "\r\nStart: imported\r\nEnd: imported\r\n";
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        const QString logs = Home() + QStringLiteral("/logs%1").arg(round);
        const QString source = Home() + QStringLiteral("/export%1").arg(round);
        ASSERT_TRUE(QDir().mkpath(logs));
        ASSERT_TRUE(QDir().mkpath(source));
        Write(source + "/202601.log", imported.toUtf8());
        const QString log = logs + "/202601.log";

        std::atomic<int> appended[Writers] = {};
        std::atomic<bool> stop{false};
        std::vector<std::thread> writers;
        for (int w = 0; w < Writers; ++w)
            writers.emplace_back([&, w] {
                for (int i = 0; !stop; ++i) {
                    SendLog(log).Append(QStringLiteral("Line %1-%2: ").arg(w).arg(i), line);
                    appended[w] = i + 1;
                }
            });
        const auto total = [&] {
            int sum = 0;
            for (const auto& count : appended)
                sum += count;
            return sum;
        };
        while (total() < Writers)
            std::this_thread::yield();
        TreeCopier copier;
        LogsImport(copier, logs).Run(source);
        const int before = total();
        while (total() < before + Writers)
            std::this_thread::yield();
        stop = true;
        for (std::thread& writer : writers)
            writer.join();

        EXPECT_TRUE(copier.Failures().isEmpty());
        const QStringList lines = Lines(Read(log));
        QStringList logged;
        for (const QString& l : lines)
            if (l.startsWith(u"Line "))
                logged << l.left(l.indexOf(u':'));
        QStringList expected;
        for (int w = 0; w < Writers; ++w)
            for (int i = 0; i < appended[w]; ++i)
                expected << QStringLiteral("Line %1-%2").arg(w).arg(i);
        logged.sort();
        expected.sort();
        EXPECT_EQ(logged, expected);
        EXPECT_EQ(lines.count("Start: imported"), 1);
        ASSERT_TRUE(QDir(logs).removeRecursively());
    }
}

// The window's send and File > Save store the used addresses at the same moment: each is stored
// once.
TEST_F(LockedWrites, TwoSavesOfTheUsedAddressesAtOnceStoreEachOnce) {
    const QString file = DataFolders::Paths().psPromptsFile;
    QStringList addresses;
    for (int i = 0; i < 5000; ++i)
        addresses << QStringLiteral("user%1@example.org").arg(i);
    QStringList reversed = addresses;
    std::reverse(reversed.begin(), reversed.end());
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        Write(file, {});
        std::latch start(2);
        std::atomic<int> saved{0};
        const auto save = [&](const QStringList& boxes) {
            start.arrive_and_wait();
            saved += InputPrompts(file).SavePrompts(boxes) ? 1 : 0;
        };
        std::thread send(save, QStringList{addresses.join(u','), {}, {}});
        std::thread fileSave(save, QStringList{{}, {}, reversed.join(u", ")});
        send.join();
        fileSave.join();
        EXPECT_EQ(saved, 2);
        const QStringList stored = InputPrompts(file).ReadPrompts();
        EXPECT_EQ(stored.size(), addresses.size());
        EXPECT_EQ(QSet<QString>(stored.cbegin(), stored.cend()),
                  QSet<QString>(addresses.cbegin(), addresses.cend()));
    }
}
