// links: tavrel_ui Qt6::Test
// File > Import with a hostile or a large source. Refusals: an export holding one 2 GB sparse
// file (a month's log, the signature list, the template list) or a FIFO in place of a template
// head, imported through DataImport as the import window runs it: the seconds until the import
// has ended with the file named, and the process's peak memory meanwhile. Window: an export of
// 1,000 scheduled templates brought in through the real import window (its folder button and
// Enter); the seconds to the end and the longest the window's thread went without running its
// event loop meanwhile, seen from a 5 ms timer on that thread.
//
//   QT_QPA_PLATFORM=offscreen build/bench/import_bench --benchmark_counters_tabular=true
#include "ProcessMemory.h"
#include "app/transfer/frmPubImport.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/schedule/ScheduleEntry.h"
#include "mailcore/services/TemplateWriter.h"
#include "mailcore/transfer/DataExport.h"
#include "mailcore/transfer/DataImport.h"
#include "platform/ui/CommonDialogSeam.h"
#include "platform/ui/MessageBoxSeam.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace {

constexpr auto Templates = "Templates (Includes Schedule)";

// A fresh data folder in home, its paths.
Mailcore::DataPaths FreshDataFolder(const QTemporaryDir& home) {
    qputenv("XDG_DATA_HOME", (home.path() + u"/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/config").toLocal8Bit());
    if (!Mailcore::DataFolders::InitDataFolders())
        return {};
    return Mailcore::DataFolders::Paths();
}

bool SaveTemplate(const Mailcore::DataPaths& data, int index) {
    const QString name = QStringLiteral("Template %1").arg(index);
    Mailcore::TemplateData t;
    t.Account = QStringLiteral("desk@example.org");
    t.To = QStringLiteral("to-%1@example.org").arg(index);
    t.Subject = name;
    t.Content = QStringLiteral("Body of %1\r\n").arg(name).repeated(20);
    t.PlainText = true;
    if (!Mailcore::TemplateWriter(data.psTemplatesPath).Write(name, t).Written)
        return false;
    QFile schedule(Mailcore::ScheduleEntry::FilePath(data.psTemplatesPath, name));
    return schedule.open(QIODevice::WriteOnly) &&
           schedule.write(Mailcore::ScheduleEntry::Daily(QTime(9, 0)).toUtf8() + "\r\n") > 0;
}

struct Hostile {
    const char* relative; // within the export
    const char* row;
    bool fifo; // else a 2 GB sparse file
};

constexpr Hostile Cases[] = {
    {"logs/202612.log", "Sending Logs", false},
    {"data/signs/signs.dll", "Signatures", false},
    {"data/templates/templates.dll", Templates, false},
    {"data/templates/head_Template 0.dll", Templates, true},
};

void Refusal(benchmark::State& state) {
    const Hostile& hostile = Cases[state.range(0)];
    state.SetLabel(std::string(hostile.relative) + (hostile.fifo ? " (FIFO)" : " (2 GB sparse)"));
    for (auto _ : state) {
        const QTemporaryDir home;
        const Mailcore::DataPaths data = FreshDataFolder(home);
        const QString source = home.path() + u"/export";
        if (data.DataFolder.isEmpty() || !QDir().mkpath(source) || !SaveTemplate(data, 0) ||
            Mailcore::DataExport(data)
                    .Run(source, {Templates, "Signatures", "Sending Logs"})
                    .MessageKey != u"EXPORT_SUCC") {
            state.SkipWithError("no export");
            return;
        }
        const QString planted = source + u"/KorbData/" + QLatin1String(hostile.relative);
        QDir().mkpath(QFileInfo(planted).path());
        QFile::remove(planted);
        QFile file(planted);
        const bool made = hostile.fifo
                              ? ::mkfifo(QFile::encodeName(planted).constData(), 0600) == 0
                              : file.open(QIODevice::WriteOnly) && file.resize(qint64(2) << 30);
        file.close();
        if (!made) {
            state.SkipWithError("could not plant the file");
            return;
        }
        ProcessMemory::ResetPeak();
        const qint64 before = ProcessMemory::StatusBytes("VmHWM:");
        QElapsedTimer clock;
        clock.start();
        const Mailcore::TransferResult result = Mailcore::DataImport(data).Run(
            Mailcore::DataImport::Source::Export, source, {QString::fromLatin1(hostile.row)});
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (result.Failed.size() != 1 || !result.Failed[0].contains(planted))
            state.SkipWithError("the file was not named alone");
        state.counters["peak_MiB"] = double(ProcessMemory::StatusBytes("VmHWM:")) / (1 << 20);
        state.counters["peak_added_MiB"] =
            double(ProcessMemory::StatusBytes("VmHWM:") - before) / (1 << 20);
    }
}

void WindowDuringImport(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        const QTemporaryDir home;
        const Mailcore::DataPaths data = FreshDataFolder(home);
        const QString source = home.path() + u"/export";
        bool made = !data.DataFolder.isEmpty() && QDir().mkpath(source);
        for (int i = 0; made && i < count; ++i)
            made = SaveTemplate(data, i);
        made = made &&
               Mailcore::DataExport(data).Run(source, {Templates}).MessageKey == u"EXPORT_SUCC";
        // A data folder without them: each comes in new.
        made = made && QDir(data.psTemplatesPath).removeRecursively() &&
               QDir().mkpath(data.psTemplatesPath);
        if (!made) {
            state.SkipWithError("no export");
            return;
        }
        Platform::CommonDialogSeam::SetHandler([&](const Platform::CommonDialogSeam::Request&) {
            Platform::CommonDialogSeam::Answer answer;
            answer.accepted = true;
            answer.files << source;
            return answer;
        });
        QStringList boxes;
        Platform::MessageBoxSeam::SetHandler(
            [&](Platform::MessageBoxSeam::Style, const QString&, const QString& text) {
                boxes << text;
                return Platform::MessageBoxSeam::Answer::Yes;
            });
        Tavrel::frmPubImport window(data);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            state.SkipWithError("the window did not show");
            return;
        }
        QTest::mouseClick(window.sbtOpen(), Qt::LeftButton);
        // The window's own event loop, as in the program; the tick that finds the import ended
        // ends it.
        QEventLoop loop;
        QElapsedTimer clock, sinceTick;
        qint64 longest = 0;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        ticks.setInterval(5);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.restart());
            if (!window.Importing() || clock.elapsed() > 600000)
                loop.quit();
        });
        clock.start();
        sinceTick.start();
        ticks.start();
        QTest::keyClick(&window, Qt::Key_Enter);
        loop.exec();
        const bool ended = !window.Importing();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        ticks.stop();
        longest = std::max(longest, sinceTick.elapsed());
        if (!ended || QDir(data.psTemplatesPath).entryList({"head_*"}).size() != count)
            state.SkipWithError("the import did not bring every template in");
        state.counters["longest_stall_ms"] = double(longest);
        state.counters["boxes"] = double(boxes.size());
        Platform::CommonDialogSeam::SetHandler({});
        Platform::MessageBoxSeam::SetHandler({});
    }
}

} // namespace

BENCHMARK(Refusal)->DenseRange(0, 3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WindowDuringImport)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
