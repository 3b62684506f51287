// links: fundal
// Base64 of 50 MB: Encode, Decode and EncodeFile, beside coreutils base64 on the same data.
// EncodeFile also reports its peak memory above the process's resident size before the call.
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

void BM_Encode(benchmark::State& state) {
    const Data& data = TheData();
    Fundal::Base64 base64;
    for (auto _ : state)
        benchmark::DoNotOptimize(base64.Encode(data.text));
    state.SetBytesProcessed(state.iterations() * DataSize);
}

void BM_Decode(benchmark::State& state) {
    const Data& data = TheData();
    Fundal::Base64 base64;
    for (auto _ : state)
        benchmark::DoNotOptimize(base64.Decode(data.encodedText));
    state.SetBytesProcessed(state.iterations() * DataSize);
}

void BM_EncodeFile(benchmark::State& state) {
    const Data& data = TheData();
    Fundal::Base64 base64;
    double peakRatio = 0;
    for (auto _ : state) {
        const qint64 before = ProcessMemory::StatusBytes("VmRSS:");
        ProcessMemory::ResetPeak();
        const QString encoded = base64.EncodeFile(data.binaryFile);
        const qint64 peak = ProcessMemory::StatusBytes("VmHWM:");
        benchmark::DoNotOptimize(encoded);
        peakRatio = static_cast<double>(peak - before) / DataSize;
    }
    state.SetBytesProcessed(state.iterations() * DataSize);
    state.counters["peak_x_file"] = peakRatio;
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
