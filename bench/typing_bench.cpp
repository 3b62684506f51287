// links: tavrel_ui Qt6::Test
// Typing an address into To with many input prompts: the recipient boxes and their suggestion
// list as the main window sets them up, keys by QTest. Per key the time from the key press to
// the window's event loop having run once after it (the suggestions drawn), that is the lag a
// typist feels; the figures are the median and the longest of the 22 keys of
// "person4242@example.org", whose first keys match every prompt.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 0,1 build/bench/typing_bench \
//       --benchmark_counters_tabular=true
//
// Arguments: the number of prompts; 0 for keys one right after the other, 1 for a typist who
// waits between two keys until the list holds every suggestion.
#include "app/editor/RecipientBoxes.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QWidget>

#include <algorithm>

namespace {

void TypeIntoTo(benchmark::State& state) {
    QStringList prompts;
    for (int i = 0; i < state.range(0); ++i)
        prompts << QStringLiteral("Person %1 <person%1@example.org>").arg(i);
    QWidget frame;
    frame.resize(800, 300);
    std::array<QLineEdit*, 3> boxes{};
    for (int i = 0; i < 3; ++i) {
        boxes[i] = new QLineEdit(&frame);
        boxes[i]->setGeometry(80, 10 + 30 * i, 700, 20);
    }
    auto* list = new QListWidget(&frame);
    list->hide();
    Tavrel::RecipientBoxes::Hooks hooks;
    hooks.ready = [] {
        return true;
    };
    hooks.markChanged = [] {
    };
    hooks.prompts = [&prompts] {
        return prompts;
    };
    hooks.hidePanels = [list] {
        list->hide();
    };
    hooks.doubleClicked = [](int) {
    };
    Tavrel::RecipientBoxes recipientBoxes(boxes, list, std::move(hooks));
    frame.show();
    if (!QTest::qWaitForWindowExposed(&frame)) {
        state.SkipWithError("the window did not show");
        return;
    }
    boxes[0]->setFocus();
    const QString typed = QStringLiteral("person4242@example.org");
    for (auto _ : state) {
        state.PauseTiming();
        boxes[0]->clear();
        QApplication::processEvents();
        state.ResumeTiming();
        QList<double> keys;
        for (const QChar c : typed) {
            QElapsedTimer clock;
            clock.start();
            QTest::keyClick(boxes[0], c.toLatin1());
            QApplication::processEvents();
            keys << double(clock.nsecsElapsed()) / 1e6;
            if (state.range(1) == 1) {
                state.PauseTiming();
                for (int rows = -1; rows != list->count();) {
                    rows = list->count();
                    QApplication::processEvents();
                }
                state.ResumeTiming();
            }
        }
        if (boxes[0]->text() != typed || list->count() != 1) {
            state.SkipWithError("the box or the list is not as typed");
            break;
        }
        double total = 0;
        for (const double ms : keys)
            total += ms;
        state.SetIterationTime(total / 1000);
        state.counters["key_mean_ms"] = total / double(keys.size());
        std::sort(keys.begin(), keys.end());
        state.counters["key_median_ms"] = keys[keys.size() / 2];
        state.counters["key_max_ms"] = keys.last();
    }
}

} // namespace

BENCHMARK(TypeIntoTo)
    ->ArgsProduct({{100000}, {0, 1}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
