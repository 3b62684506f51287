// links: fundal mailcore
// Readers of user files fed one long value: an INI value, a language file read for a window's
// tool tips, and a template head with a long To line; 30 MB (below the readers' 32 MB line
// limit, read whole) and 100 MB (above it, refused). Each case reports its time and its peak
// memory above the process's resident size before the read (peak_MB, and peak_x_file as a
// multiple of the file).
//
//   build/bench/reader_bench --benchmark_counters_tabular=true
#include "foundation/GenFuns.h"
#include "mailcore/services/TemplateReader.h"
#include "platform/ini/IniFile.h"

#include "ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <fstream>
#include <functional>
#include <string>

namespace {

constexpr qsizetype MB = 1024 * 1024;

QTemporaryDir& Folder() {
    static QTemporaryDir folder;
    return folder;
}

// A profile file whose key holds megabytes MB of letters, between ordinary keys, in a folder of
// its own.
QString MakeIni(const QString& name, const QByteArray& section, const QByteArray& key,
                qsizetype megabytes) {
    const QString folder = Folder().filePath(QString::number(megabytes));
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name;
    if (QFile::exists(path))
        return path;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write("[" + section + "]\r\nBefore=1\r\n" + key + "=");
        const QByteArray chunk(MB, 'a');
        for (qsizetype written = 0; written < megabytes * MB; written += chunk.size())
            file.write(chunk);
        file.write("\r\nAfter=2\r\n");
    }
    return path;
}

// Runs read once per iteration and reports the peak memory of the last one.
void Measure(benchmark::State& state, const QString& file, const std::function<void()>& read) {
    double peak = 0;
    for (auto _ : state) {
        const qint64 before = ProcessMemory::StatusBytes("VmRSS:");
        ProcessMemory::ResetPeak();
        read();
        peak = double(ProcessMemory::StatusBytes("VmHWM:") - before);
    }
    state.counters["peak_MB"] = peak / (1024 * 1024);
    state.counters["peak_x_file"] = peak / double(QFile(file).size());
}

void BM_IniValue(benchmark::State& state) {
    const QString file = MakeIni(QStringLiteral("options.dll"), "Other", "Big", state.range(0));
    Measure(state, file, [&] {
        benchmark::DoNotOptimize(
            Platform::IniFile::Read(file, QStringLiteral("Other"), QStringLiteral("After")));
    });
}

void BM_LanguageFile(benchmark::State& state) {
    const QString file = MakeIni(QStringLiteral("tips.dll"), "frmBench", "cmdBig", state.range(0));
    QWidget window;
    window.setObjectName(QStringLiteral("frmBench"));
    auto* big = new QPushButton(&window);
    big->setObjectName(QStringLiteral("cmdBig"));
    auto* other = new QPushButton(&window);
    other->setObjectName(QStringLiteral("cmdAfter"));
    Measure(state, file, [&] { Fundal::GenFuns().SetTip(&window, file); });
}

void BM_TemplateHead(benchmark::State& state) {
    const QString file = MakeIni(QStringLiteral("head_Big.dll"), "Head", "To", state.range(0));
    const Mailcore::TemplateReader reader(QFileInfo(file).path());
    Measure(state, file, [&] { benchmark::DoNotOptimize(reader.Read(QStringLiteral("Big"))); });
}

BENCHMARK(BM_IniValue)
    ->Arg(30)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_LanguageFile)
    ->Arg(30)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_TemplateHead)
    ->Arg(30)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
