// links: fundal
// Base64 of 50 MB: Encode, Decode and EncodeFile, beside coreutils base64 on the same data.
// Each also reports its peak memory above the process's resident size before the call, in
// multiples of the 50 MB; the result itself counts (Base64 text is two bytes a character).
#include "foundation/Base64.h"

#include "ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fstream>
#include <random>
#include <string>

namespace {

constexpr qsizetype DataSize = 50 * 1024 * 1024;

struct Data {
    QTemporaryDir folder;
    QString binaryFile; // random bytes
    QString base64File; // coreutils' Base64 of them
    QString text;       // ASCII text of DataSize characters
    QString encodedText;

    Data() {
        std::mt19937 random(7);
        QByteArray bytes(DataSize, Qt::Uninitialized);
        for (char& b : bytes)
            b = static_cast<char>(random());
        binaryFile = folder.filePath(QStringLiteral("data.bin"));
        QFile out(binaryFile);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        out.close();
        base64File = folder.filePath(QStringLiteral("data.b64"));
        QProcess::execute(QStringLiteral("sh"),
                          {QStringLiteral("-c"),
                           QStringLiteral("base64 -w 76 '%1' > '%2'").arg(binaryFile, base64File)});
        for (char& b : bytes)
            b = static_cast<char>(' ' + static_cast<uchar>(b) % 95);
        text = QString::fromLatin1(bytes);
        encodedText = Fundal::Base64().Encode(text);
    }
};

Data& TheData() {
    static Data data;
    return data;
}

// Runs the call once per iteration and reports its peak memory as "peak_x_data".
template <typename Call> void Measure(benchmark::State& state, Call call) {
    double peakRatio = 0;
    for (auto _ : state) {
        const qint64 before = ProcessMemory::StatusBytes("VmRSS:");
        ProcessMemory::ResetPeak();
        const QString result = call();
        const qint64 peak = ProcessMemory::StatusBytes("VmHWM:");
        benchmark::DoNotOptimize(result);
        peakRatio = static_cast<double>(peak - before) / DataSize;
    }
    state.SetBytesProcessed(state.iterations() * DataSize);
    state.counters["peak_x_data"] = peakRatio;
}

void BM_Encode(benchmark::State& state) {
    Measure(state, [] { return Fundal::Base64().Encode(TheData().text); });
}

void BM_Decode(benchmark::State& state) {
    Measure(state, [] { return Fundal::Base64().Decode(TheData().encodedText); });
}

void BM_EncodeFile(benchmark::State& state) {
    Measure(state, [] { return Fundal::Base64().EncodeFile(TheData().binaryFile); });
}

void RunCoreutils(benchmark::State& state, const QString& command) {
    for (auto _ : state)
        QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    state.SetBytesProcessed(state.iterations() * DataSize);
}

void BM_CoreutilsEncode(benchmark::State& state) {
    RunCoreutils(state, QStringLiteral("base64 -w 76 '%1' > /dev/null").arg(TheData().binaryFile));
}

void BM_CoreutilsDecode(benchmark::State& state) {
    RunCoreutils(state, QStringLiteral("base64 -d '%1' > /dev/null").arg(TheData().base64File));
}

} // namespace

BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CoreutilsEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CoreutilsDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
