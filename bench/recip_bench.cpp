// links: tavrel_ui
// Recipient files: 100,000 recipients read from CSV and from XLSX, side by side with Python's
// csv module and openpyxl (read-only mode) on the same files; then the select-recipients
// dialog filling its list, copying everything to To and merging, from 10,000 to 100,000 rows.
//
//   build/bench/recip_bench --benchmark_counters_tabular=true
#include "app/recipients/SortedList.h"
#include "app/recipients/frmPubSelCts.h"
#include "mailcore/recipients/RecipientReader.h"
#include "tests/app/support/FakeMainWindow.h"
#include "tests/support/workbooks/PythonWorkbook.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

constexpr int Recipients = 100000;

QTemporaryDir& Folder() {
    static QTemporaryDir folder;
    return folder;
}

QString CsvPath() {
    const QString path = Folder().filePath(QStringLiteral("recipients.csv"));
    if (!QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            for (int i = 0; i < Recipients; ++i)
                file.write(QStringLiteral("Person %1,p%1@example.com\r\n").arg(i).toUtf8());
        }
    }
    return path;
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

void BM_ReadCsv(benchmark::State& state) {
    const QString path = CsvPath();
    const Mailcore::RecipientReader reader([](const QString&) {});
    qsizetype rows = 0;
    for (auto _ : state)
        rows = reader.ReadText(path, QStringLiteral("2"), QStringLiteral(",")).size();
    Rows(state, rows);
}

void BM_ReadXlsx(benchmark::State& state) {
    const QString path = XlsxPath();
    const Mailcore::RecipientReader reader([](const QString&) {});
    qsizetype rows = 0;
    for (auto _ : state)
        rows = reader.ReadWorkbook(path, QStringLiteral("2"), {}).size();
    Rows(state, rows);
}

// The same rows as ours, with an address test of the same kind.
constexpr auto PythonReader = R"(
import csv, sys
def ok(a):
    at = a.find("@")
    return at > 0 and "." in a[at + 1:]
rows = []
if sys.argv[1] == "csv":
    with open(sys.argv[2], newline="", encoding="utf-8") as f:
        for name, addr in csv.reader(f):
            if ok(addr.strip()):
                rows.append(name.strip() + " <" + addr.strip() + ">")
else:
    import openpyxl
    book = openpyxl.load_workbook(sys.argv[2], read_only=True)
    for sheet in book.worksheets:
        for a, b in sheet.iter_rows(min_col=1, max_col=2, values_only=True):
            if b is not None and ok(str(b)):
                rows.append(("" if a is None else str(a)) + " <" + str(b) + ">")
print(len(rows))
)";

void RunPython(benchmark::State& state, const QString& kind, const QString& path) {
    qsizetype rows = 0;
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromLatin1(PythonReader), kind, path});
        if (!python.waitForFinished(600000) || python.exitCode() != 0)
            state.SkipWithError("python run failed");
        rows = python.readAllStandardOutput().trimmed().toLongLong();
    }
    Rows(state, rows);
}

void BM_PythonCsv(benchmark::State& state) {
    RunPython(state, QStringLiteral("csv"), CsvPath());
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
BENCHMARK(BM_PythonCsv)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OpenpyxlReadOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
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
