// links: tavrel_ui
// Recipient files: 100,000 recipients read from CSV, TXT and XLSX, side by side with Python's
// csv module and openpyxl (read-only mode) on the same files, Python timed inside its own
// process (its start-up not counted); then the select-recipients dialog filling its list,
// copying everything to To and merging, from 10,000 to 100,000 rows.
//
//   build/bench/recip_bench --benchmark_counters_tabular=true
#include "app/recipients/SortedList.h"
#include "app/recipients/frmPubSelCts.h"
#include "mailcore/recipients/RecipientReader.h"
#include "tests/app/support/FakeMainWindow.h"
#include "tests/support/workbooks/PythonWorkbook.h"

#include "ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fstream>
#include <malloc.h>
#include <string>

namespace {

constexpr int Recipients = 100000;

QTemporaryDir& Folder() {
    static QTemporaryDir folder;
    return folder;
}

QString TextPath(const QString& name, char separator) {
    const QString path = Folder().filePath(name);
    if (!QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            for (int i = 0; i < Recipients; ++i)
                file.write(QStringLiteral("Person %1%2p%1@example.com\r\n")
                               .arg(i)
                               .arg(QLatin1Char(separator))
                               .toUtf8());
        }
    }
    return path;
}

QString CsvPath() {
    return TextPath(QStringLiteral("recipients.csv"), ',');
}

QString TxtPath() {
    return TextPath(QStringLiteral("recipients.txt"), '\t');
}

QString XlsxPath() {
    const QString path = Folder().filePath(QStringLiteral("recipients.xlsx"));
    if (!QFile::exists(path))
        Testing::MakeWorkbook(QStringLiteral("make-big"), path, QString::number(Recipients));
    return path;
}

void Rows(benchmark::State& state, qsizetype rows) {
    if (rows != Recipients)
        state.SkipWithError("not every recipient was read");
    state.counters["per_row"] =
        benchmark::Counter(double(Recipients) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Also the peak memory of a read above the resident size before it, as a multiple of the file
// (peak_x_file), and the part of it that the rows read do not hold (work_x_file): what the
// reading itself takes on the way.
void ReadText(benchmark::State& state, const QString& path, const QString& separator) {
    const Mailcore::RecipientReader reader([](const QString&) {});
    reader.ReadText(path, QStringLiteral("2"), separator); // warm, as Python's is
    // Memory in a read of its own, so the trims do not slow the timed reads.
    malloc_trim(0);
    const qint64 before = ProcessMemory::StatusBytes("VmRSS:");
    ProcessMemory::ResetPeak();
    QStringList read = reader.ReadText(path, QStringLiteral("2"), separator);
    const double peak = double(ProcessMemory::StatusBytes("VmHWM:") - before);
    malloc_trim(0); // hand freed memory back, so the resident size is what the rows hold
    const double kept = double(ProcessMemory::StatusBytes("VmRSS:") - before);
    read.clear();
    qsizetype rows = 0;
    for (auto _ : state)
        rows = reader.ReadText(path, QStringLiteral("2"), separator).size();
    Rows(state, rows);
    const double size = double(QFile(path).size());
    state.counters["peak_x_file"] = peak / size;
    state.counters["work_x_file"] = (peak - kept) / size;
}

void BM_ReadCsv(benchmark::State& state) {
    ReadText(state, CsvPath(), QStringLiteral(","));
}

void BM_ReadTxt(benchmark::State& state) {
    ReadText(state, TxtPath(), QStringLiteral("\t"));
}

void BM_ReadXlsx(benchmark::State& state) {
    const QString path = XlsxPath();
    const Mailcore::RecipientReader reader([](const QString&) {});
    qsizetype rows = 0;
    for (auto _ : state)
        rows = reader.ReadWorkbook(path, QStringLiteral("2"), {}).size();
    Rows(state, rows);
}

// The same rows as ours, with an address test of the same kind. Python reads once to warm up,
// then times one read from the opening of the file to the last row, so its start-up and
// imports are not counted.
constexpr auto PythonReader = R"(
import csv, sys, time
def ok(a):
    at = a.find("@")
    return at > 0 and "." in a[at + 1:]
def read_text(path, delimiter):
    rows = []
    with open(path, newline="", encoding="utf-8") as f:
        for name, addr in csv.reader(f, delimiter=delimiter):
            if ok(addr.strip()):
                rows.append(name.strip() + " <" + addr.strip() + ">")
    return rows
def read_book(path):
    import openpyxl
    rows = []
    book = openpyxl.load_workbook(path, read_only=True)
    for sheet in book.worksheets:
        for a, b in sheet.iter_rows(min_col=1, max_col=2, values_only=True):
            if b is not None and ok(str(b)):
                rows.append(("" if a is None else str(a)) + " <" + str(b) + ">")
    return rows
def read():
    if sys.argv[1] == "xlsx":
        return read_book(sys.argv[2])
    return read_text(sys.argv[2], "," if sys.argv[1] == "csv" else "\t")
read()  # warm, as ours is
start = time.perf_counter()
rows = read()
print(len(rows), time.perf_counter() - start)
)";

void RunPython(benchmark::State& state, const QString& kind, const QString& path) {
    qsizetype rows = 0;
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromLatin1(PythonReader), kind, path});
        if (!python.waitForFinished(600000) || python.exitCode() != 0)
            state.SkipWithError("python run failed");
        const QList<QByteArray> out = python.readAllStandardOutput().trimmed().split(' ');
        rows = out.value(0).toLongLong();
        state.SetIterationTime(out.value(1).toDouble());
    }
    Rows(state, rows);
}

void BM_PythonCsv(benchmark::State& state) {
    RunPython(state, QStringLiteral("csv"), CsvPath());
}

void BM_PythonTxt(benchmark::State& state) {
    RunPython(state, QStringLiteral("txt"), TxtPath());
}

void BM_OpenpyxlReadOnly(benchmark::State& state) {
    RunPython(state, QStringLiteral("xlsx"), XlsxPath());
}

void BM_FillCopyMerge(benchmark::State& state) {
    QStringList rows;
    for (int i = 0; i < state.range(0); ++i)
        rows << QStringLiteral("Person %1 <p%1@example.com>").arg(i);
    for (auto _ : state) {
        Testing::FakeMainWindow main;
        Tavrel::frmPubSelCts dialog(main);
        dialog.lstAll()->AddRows(rows);
        dialog.lstAll()->selectAll();
        dialog.MoveSelectedRecipients(QStringLiteral("T"));
        main.recipients[0] = QStringLiteral("first@example.com");
        dialog.MergeRecipientsIntoMessage();
        if (main.recipients[0].count(u',') != state.range(0))
            state.SkipWithError("not every row was merged");
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_ReadCsv)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PythonCsv)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_ReadTxt)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PythonTxt)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OpenpyxlReadOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_FillCopyMerge)
    ->RangeMultiplier(2)
    ->Range(10000, 100000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->Complexity();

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
