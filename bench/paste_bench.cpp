// links: tavrel_ui Qt6::Test
// A large plain-text paste into the rich body's editor (the real WebEngine page), by the Paste
// command (Edit > Paste) and by Ctrl+V on the page after a click into it: the time from the paste
// to the page having taken the text, the longest the window's thread went without running its event
// loop meanwhile, and the renderer's peak memory (QtWebEngineProcess RSS, VmHWM of the renderer
// process). The time includes reading the document back, which read_back_ms shows alone. One fresh
// editor per size.
//
//   QT_QPA_PLATFORM=offscreen build/bench/paste_bench --benchmark_counters_tabular=true
//
// Arguments: the size in KiB, and 0 for the command, 1 for the key.
#include "app/editor/HtmlCommand.h"
#include "app/editor/WebHtmlEditor.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <optional>

#include <unistd.h>

namespace {

// A /proc/PID/status figure in KiB; -1 when absent.
double StatusKiB(qint64 pid, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble();
    return -1;
}

// Runs the event loop until done holds, noting the longest gap between two turns of it.
template <typename Done> qint64 RunUntil(Done done, qint64& longestGapMs) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    while (!done() && clock.elapsed() < 600000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 now = clock.elapsed();
        longestGapMs = std::max(longestGapMs, now - last);
        last = now;
    }
    return clock.elapsed();
}

std::optional<QString> Read(Tavrel::WebHtmlEditor& editor, qint64& gap) {
    std::optional<std::optional<QString>> answer;
    editor.ReadDocument([&answer](const std::optional<QString>& html) { answer = html; });
    RunUntil([&answer] { return answer.has_value(); }, gap);
    return answer.value_or(std::nullopt);
}

void Paste(benchmark::State& state) {
    const qsizetype bytes = state.range(0) * 1024;
    QString text;
    for (int line = 0; text.size() < bytes; ++line)
        text += QStringLiteral("line %1 of the pasted text, words to fill it out\n").arg(line);
    for (auto _ : state) {
        Tavrel::WebHtmlEditor editor;
        editor.View()->resize(800, 600);
        editor.View()->show();
        editor.View()->activateWindow(); // the key goes where the user's would
        if (!QTest::qWaitForWindowActive(editor.View()) && state.range(1) == 1) {
            state.SkipWithError("the editor's window did not become active for the key");
            break;
        }
        editor.SetDocumentHtml(QStringLiteral("<html><body></body></html>"));
        qint64 gap = 0;
        if (!Read(editor, gap) || !editor.View()->focusProxy()) {
            state.SkipWithError("the editor's page did not show");
            break;
        }
        // Into the body as a user goes, so that the key reaches the page's editing.
        QTest::mouseClick(editor.View()->focusProxy(), Qt::LeftButton, {}, QPoint(200, 10));
        const qint64 renderer = editor.View()->page()->renderProcessPid();
        QApplication::clipboard()->setText(text);
        gap = 0;
        QElapsedTimer clock;
        clock.start();
        if (state.range(1) == 0)
            editor.ExecCommand(Tavrel::HtmlCommand::Paste);
        else
            QTest::keyClick(editor.View()->focusProxy(), Qt::Key_V, Qt::ControlModifier);
        // A key reaches the page on its own way, maybe after the first read: read until the
        // last line shows, or ten minutes have passed.
        const qsizetype lines = text.count(u'\n');
        const QString last = QStringLiteral("line %1 ").arg(lines - 1);
        std::optional<QString> html = Read(editor, gap);
        while (html && !html->contains(last) && clock.elapsed() < 600000)
            html = Read(editor, gap);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        if (!html || !html->contains(last) ||
            html->count(QStringLiteral(" of the pasted text")) != lines)
            state.SkipWithError(
                QStringLiteral("the page did not take the whole text once: %1 of %2 lines")
                    .arg(html ? html->count(QStringLiteral(" of the pasted text")) : -1)
                    .arg(lines)
                    .toStdString()
                    .c_str());
        // The read alone, of the same document, to tell the insert from the read-back.
        QElapsedTimer reading;
        reading.start();
        qint64 readGap = 0;
        Read(editor, readGap);
        state.counters["read_back_ms"] = double(reading.elapsed());
        state.counters["renderer_peak_MiB"] = StatusKiB(renderer, "VmHWM:") / 1024;
        state.counters["longest_gap_ms"] = double(gap);
    }
}

} // namespace

BENCHMARK(Paste)
    ->ArgsProduct({{1024, 4096, 10240}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (geteuid() == 0) // the renderer's sandbox cannot run as root
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
