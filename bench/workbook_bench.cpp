// links: corvimo_platform_workbook PkgConfig::LIBZIP
// A 1 MB .xlsx whose worksheet unpacks to 1 GB (a zip bomb), opened as the select-recipients
// dialog opens it: the time until it is refused, the peak memory of the reader program
// (counter reader_peak_MB) and of the caller above its size before (caller_peak_MB). The sheet
// is 1 GB of blanks (argument 0: refused at the 4 MB text cap) or of empty elements
// (argument 1: parsed as it unpacks and refused at the 256 MB part cap, the part never held
// whole). The same files parsed in this process (BM_WorkbookBombInProcess) show the parser
// alone.
#include "platform/workbook/WorkbookParser.h"
#include "platform/workbook/WorkbookReader.h"

#include "ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <sys/resource.h>
#include <zip.h>

namespace {

// What the worksheet is made of, and how much of it is left to feed.
struct Bomb {
    QByteArray pattern;
    zip_uint64_t left = 1ULL << 30;
};

// Feeds a worksheet of 1 GB: its start, then the pattern over and over.
zip_int64_t bombPart(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    auto* bomb = static_cast<Bomb*>(state);
    static const QByteArray head = "<worksheet><sheetData>";
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_READ: {
        const zip_uint64_t n = std::min(length, bomb->left);
        auto* out = static_cast<char*>(data);
        const zip_uint64_t offset = (1ULL << 30) - bomb->left;
        for (zip_uint64_t i = 0; i < n; ++i) {
            const zip_uint64_t at = offset + i;
            out[i] = at < zip_uint64_t(head.size())
                         ? head[qsizetype(at)]
                         : bomb->pattern[qsizetype(at % bomb->pattern.size())];
        }
        bomb->left -= n;
        return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return 2 * sizeof(int);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, -1);
    default:
        return -1;
    }
}

bool addText(zip_t* archive, const char* name, const char* text) {
    zip_source_t* source = zip_source_buffer(archive, text, strlen(text), 0);
    return source && zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) >= 0;
}

QString makeBomb(const QTemporaryDir& dir, const QByteArray& pattern) {
    const QString path = dir.filePath("bomb.xlsx");
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    static Bomb bomb;
    bomb = Bomb{pattern};
    const bool ok =
        archive &&
        addText(archive, "xl/workbook.xml",
                "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Bomb\" r:id=\"rId1\"/></sheets>"
                "</workbook>") &&
        addText(archive, "xl/_rels/workbook.xml.rels",
                "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
                "Target=\"worksheets/sheet1.xml\"/></Relationships>") &&
        zip_file_add(archive, "xl/worksheets/sheet1.xml",
                     zip_source_function(archive, bombPart, &bomb), 0) >= 0;
    if (!archive || zip_close(archive) != 0 || !ok)
        return {};
    return path;
}

void measure(benchmark::State& state, bool inProcess) {
    QTemporaryDir dir;
    const QString path = makeBomb(dir, state.range(0) == 0 ? QByteArray(" ") : QByteArray("<x/>"));
    if (path.isEmpty()) {
        state.SkipWithError("could not make the workbook");
        return;
    }
    state.counters["file_MB"] = double(QFile(path).size()) / (1024 * 1024);
    for (auto _ : state) {
        ProcessMemory::ResetPeak();
        const qint64 before = ProcessMemory::StatusBytes("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        const auto book =
            inProcess ? Platform::WorkbookParser::Open(path) : Platform::WorkbookReader::Open(path);
        const bool refused = !book || !book->Rows(0);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        state.counters["caller_peak_MB"] =
            double(ProcessMemory::StatusBytes("VmHWM:") - before) / (1024 * 1024);
        if (!inProcess) {
            rusage children{};
            getrusage(RUSAGE_CHILDREN, &children);
            state.counters["reader_peak_MB"] = double(children.ru_maxrss) / 1024;
        }
        if (!refused)
            state.SkipWithError("the bomb was read");
    }
}

void BM_WorkbookBomb(benchmark::State& state) {
    measure(state, false);
}

void BM_WorkbookBombInProcess(benchmark::State& state) {
    measure(state, true);
}

} // namespace

BENCHMARK(BM_WorkbookBomb)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_WorkbookBombInProcess)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
