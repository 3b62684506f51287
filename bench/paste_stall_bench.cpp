// links: tavrel_ui Qt6::Test
// How long the main window keeps the user waiting while a large plain text is pasted into its
// rich body (the real window, the real WebEngine page), by Ctrl+V and by Edit > Paste. From the
// paste on, another thread presses Alt+F once a second, as a user would, and each press is timed
// until the File menu shows: longest_menu_ms is the longest of these, the window's longest stall
// as the user meets it. longest_gap_ms is the longest the window's thread went without turning
// its event loop (a 10 ms timer's longest gap); the run's time is the paste until the page holds
// the last line, and the page is read back once at the end to check that it holds every line
// once. load1 is the load average at the end.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 0,1 build/bench/paste_stall_bench
//       --benchmark_counters_tabular=true (one line)
//
// Arguments: the size in KiB; 0 for Edit > Paste, 1 for Ctrl+V; 0 for text copied in this
// program, 1 for text copied in another (clipboard_owner of the tests), which needs X:
//
//   tests/support/display/on-xvfb.sh env QT_QPA_PLATFORM=xcb taskset -c 0,1
//       build/bench/paste_stall_bench --benchmark_filter='/1/' (one line)
#include "WindowBench.h"
#include "app/editor/WebHtmlEditor.h"
#include "app/shell/MainControls.h"
#include "app/shell/MainMenus.h"
#include "app/shell/frmPubMain.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "platform/ui/MessageBoxSeam.h"
#include "tests/app/support/NoTray.h"
#include "tests/support/clipboard/ForeignClipboard.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr qint64 kLimitMs = 20 * 60 * 1000;

double LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

class MenuProbe : public QObject {
public:
    MenuProbe(QWidget& window, QMenu& menu) : window_(window), menu_(menu) {
        menu_.installEventFilter(this);
        thread_ = std::thread([this] { Press(); });
    }
    ~MenuProbe() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
        menu_.removeEventFilter(this);
    }
    qint64 LongestMs() const { return longestMs_; }
    int Presses() const { return shown_; }
    // A press still waiting for its menu counts with the time it has waited.
    qint64 LongestSoFarMs() const {
        std::lock_guard lock(mutex_);
        return waiting_ ? std::max<qint64>(longestMs_, Ms(Clock::now() - pressed_)) : longestMs_;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            {
                std::lock_guard lock(mutex_);
                if (waiting_) {
                    longestMs_ = std::max<qint64>(longestMs_, Ms(Clock::now() - pressed_));
                    ++shown_;
                    waiting_ = false;
                }
            }
            changed_.notify_all();
            QTimer::singleShot(0, &menu_, [this] { QTest::keyClick(&menu_, Qt::Key_Escape); });
        }
        return false;
    }

private:
    static qint64 Ms(Clock::duration span) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
    }
    void Press() {
        std::unique_lock lock(mutex_);
        for (auto next = Clock::now() + std::chrono::seconds(1); !stop_;
             next += std::chrono::seconds(1)) {
            if (changed_.wait_until(lock, next, [this] { return stop_; }))
                break;
            pressed_ = Clock::now();
            waiting_ = true;
            QWidget* window = &window_;
            QMetaObject::invokeMethod(
                window, [window] { QTest::keyClick(window, Qt::Key_F, Qt::AltModifier); },
                Qt::QueuedConnection);
            changed_.wait(lock, [this] { return stop_ || !waiting_; });
            next = std::max(next, Clock::now());
        }
    }

    QWidget& window_;
    QMenu& menu_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Clock::time_point pressed_;
    bool waiting_ = false;
    bool stop_ = false;
    qint64 longestMs_ = 0;
    int shown_ = 0;
    std::thread thread_;
};

// Whether the page's text holds the given line, answered by the page; empty while it has not
// answered.
class PageLook {
public:
    explicit PageLook(QWebEnginePage& page) : page_(page) {}
    void Ask(const QString& line) {
        if (asking_)
            return;
        asking_ = true;
        page_.runJavaScript(
            QStringLiteral("document.body.textContent.indexOf(%1) >= 0").arg(u'"' + line + u'"'),
            QWebEngineScript::ApplicationWorld, [this](const QVariant& holds) {
                asking_ = false;
                held_ = held_ || holds.toBool();
            });
    }
    bool Held() const { return held_; }

private:
    QWebEnginePage& page_;
    bool asking_ = false;
    bool held_ = false;
};

std::optional<QString> ReadBack(Tavrel::WebHtmlEditor& editor) {
    std::optional<std::optional<QString>> answer;
    editor.ReadDocument([&answer](const std::optional<QString>& html) { answer = html; });
    RunUntil([&answer] { return answer.has_value(); }, kLimitMs);
    return answer.value_or(std::nullopt);
}

void PasteStall(benchmark::State& state) {
    const qsizetype bytes = state.range(0) * 1024;
    const bool byKey = state.range(1) == 1;
    const bool foreign = state.range(2) == 1;
    if (foreign && QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("text from another program needs X");
        return;
    }
    QString text;
    int lines = 0;
    for (; text.size() < bytes; ++lines)
        text += QStringLiteral("line %1 of the pasted text, words to fill it out\n").arg(lines);
    const QString last = QStringLiteral("line %1 of").arg(lines - 1);
    for (auto _ : state) {
        Testing::NoTray tray;
        Tavrel::frmPubMain main(&tray);
        main.Form_Load();
        main.show();
        main.activateWindow();
        if (!QTest::qWaitForWindowActive(&main)) {
            state.SkipWithError("the window did not show");
            return;
        }
        QTest::mouseClick(main.Controls().opt[8], Qt::LeftButton); // Rich Text
        auto& editor = static_cast<Tavrel::WebHtmlEditor&>(main.Editor());
        if (!ReadBack(editor) || !editor.View()->focusProxy()) {
            state.SkipWithError("the rich body did not show");
            return;
        }
        QWidget* input = editor.View()->focusProxy();
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(200, 10));
        std::optional<Testing::ForeignClipboard> copy;
        if (foreign) {
            copy.emplace(text);
            if (!copy->Owns()) {
                state.SkipWithError("clipboard_owner did not take the clipboard");
                return;
            }
        } else {
            QApplication::clipboard()->setText(text);
        }
        QMenu* file = main.Menus().Menu(QStringLiteral("menf"));
        QMenu* edit = main.Menus().Menu(QStringLiteral("mene"));

        if (!byKey) {
            QTest::keyClick(&main, Qt::Key_E, Qt::AltModifier);
            if (!RunUntil([edit] { return edit->isVisible(); }, kLimitMs)) {
                state.SkipWithError("the Edit menu did not show");
                return;
            }
        }
        // Both measures start before the paste, so that they take in what its key does at once.
        LoopGap gap;
        MenuProbe probe(main, *file);
        QElapsedTimer clock;
        clock.start();
        if (byKey)
            QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
        else
            QTest::keyClick(edit, Qt::Key_P);
        PageLook look(*editor.View()->page());
        QTimer ask;
        QObject::connect(&ask, &QTimer::timeout, [&] { look.Ask(last); });
        ask.start(250);
        RunUntil([&look] { return look.Held(); }, kLimitMs);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        ask.stop();
        state.counters["longest_menu_ms"] = double(probe.LongestSoFarMs());
        state.counters["menu_presses"] = probe.Presses();
        state.counters["longest_gap_ms"] = double(gap.LongestMs());
        const std::optional<QString> html = ReadBack(editor);
        const qsizetype held = html ? html->count(QStringLiteral(" of the pasted text")) : -1;
        state.counters["load1"] = LoadAverage();
        if (!look.Held() || held != lines)
            state.SkipWithError(
                QStringLiteral("the page did not take the whole text once: %1 of %2 lines")
                    .arg(held)
                    .arg(lines)
                    .toStdString()
                    .c_str());
        RunUntil([file] { return !file->isVisible(); }, 10000);
    }
}

} // namespace

BENCHMARK(PasteStall)
    ->ArgsProduct({{1024, 4096, 10240}, {1, 0}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv);
}
