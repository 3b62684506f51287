// links: tavrel_ui Qt6::Test
// How long the main window stops when a large rich template is chosen in the Open Template
// box's list (a key moves there from a small one; the list previews the chosen row in the
// window) and opened by Return, and when the body's Source and then Preview views are shown by
// a click on their tabs, then Design again (design_ms), Source again (source_again_ms) and
// Design after a word typed at the source's end (edited_ms) (the real window, the real WebEngine
// pages). Each figure is the longest the window's thread went without turning its event loop,
// seen by a 10 ms timer, from the key or click until the view shows the whole body (the page
// holds the last paragraph, the source box has painted, the preview page has loaded) and a
// second after that. The arguments are the template's size in MiB and whether its body is one
// line of text in one paragraph (as a pasted plain text, or HTML saved on one line, gives it)
// instead of a line per paragraph.
// source_shown_ms is the whole time from the click on Source until the box shows the body.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 0,1 build/bench/rich_views_bench
//       --benchmark_counters_tabular=true (one line)
#include "WindowBench.h"
#include "app/editor/WebHtmlEditor.h"
#include "app/shell/MainControls.h"
#include "app/shell/frmPubMain.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "mailcore/services/TemplateData.h"
#include "mailcore/services/TemplateWriter.h"
#include "platform/ui/MessageBoxSeam.h"
#include "tests/app/support/NoTray.h"
#include "unitext/UniText.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <optional>

#include <unistd.h>

namespace {

// Whether a page's text holds the line, asked again each turn until it does.
bool PageHolds(QWebEnginePage& page, const QString& line) {
    bool held = false;
    bool asking = false;
    QTimer ask;
    QObject::connect(&ask, &QTimer::timeout, [&] {
        if (asking)
            return;
        asking = true;
        page.runJavaScript(
            QStringLiteral("document.body.textContent.indexOf(%1) >= 0").arg(u'"' + line + u'"'),
            QWebEngineScript::ApplicationWorld, [&](const QVariant& holds) {
                asking = false;
                held = held || holds.toBool();
            });
    });
    ask.start(50);
    const bool done = RunUntil([&held] { return held; });
    // A late answer must not reach the gone locals.
    RunUntil([&asking] { return !asking; }, 10000);
    return done;
}

// Counts the paints of a widget.
class Paints : public QObject {
public:
    explicit Paints(QWidget& widget) : widget_(widget) { widget_.installEventFilter(this); }
    ~Paints() override { widget_.removeEventFilter(this); }
    int Count() const { return count_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count_;
        return false;
    }

private:
    QWidget& widget_;
    int count_ = 0;
};

void ClickTab(Tavrel::MainControls& c, int tab) {
    QTabBar* bar = c.sst->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
}

// A click on Source until the box has painted the whole body, and its next paint if one comes.
bool ShowSource(Tavrel::MainControls& c, QPlainTextEdit& box, qsizetype bytes) {
    Paints paints(*box.viewport());
    ClickTab(c, 1);
    // The box takes its document whole, so a large one that ends the body is the body.
    const auto whole = [&] {
        const QTextDocument& document = *box.document();
        return document.characterCount() > bytes * 9 / 10 &&
               document.lastBlock().text().endsWith(QStringLiteral("</html>"));
    };
    if (!RunUntil([&] { return box.isVisible() && whole() && paints.Count() > 0; }))
        return false;
    const int seen = paints.Count();
    RunUntil([&] { return paints.Count() > seen; }, 500);
    return true;
}

void RichViews(benchmark::State& state) {
    const qsizetype bytes = state.range(0) * 1024 * 1024;
    // One line: one paragraph of sentences, a single text the page gives back as it is.
    const bool oneLine = state.range(1) != 0;
    const QString lineEnd = oneLine ? QString() : QStringLiteral("\n");
    QStringList paragraphs;
    qsizetype size = 0;
    while (size < bytes) {
        paragraphs << QStringLiteral("%2Absatz %1: ein Absatz der großen Vorlage, mit Wörtern, "
                                     "die ihn füllen.%3")
                          .arg(paragraphs.size() + 1)
                          .arg(oneLine ? QString() : QStringLiteral("<p>"),
                               oneLine ? QStringLiteral(" ") : QStringLiteral("</p>"));
        size += paragraphs.last().size() + 1;
    }
    const QString last = QStringLiteral("Absatz %1:").arg(paragraphs.size());
    Mailcore::TemplateData small;
    small.Exists = true;
    small.Subject = QStringLiteral("Small");
    small.Content = QStringLiteral("<html><head></head><body><p>Klein</p></body></html>");
    if (!Mailcore::TemplateWriter(Mailcore::DataFolders::Paths().psTemplatesPath)
             .Write(QStringLiteral("Small"), small)
             .Written) {
        state.SkipWithError("the small template was not written");
        return;
    }
    Mailcore::TemplateData data;
    data.Exists = true;
    data.Subject = QStringLiteral("Big");
    data.To = QStringLiteral("ann@example.org");
    data.Content =
        QStringLiteral("<html><head></head><body>") +
        (oneLine ? QStringLiteral("<p>") + paragraphs.join(QString()) + QStringLiteral("</p>")
                 : lineEnd + paragraphs.join(lineEnd) + lineEnd) +
        QStringLiteral("</body></html>");
    if (!Mailcore::TemplateWriter(Mailcore::DataFolders::Paths().psTemplatesPath)
             .Write(QStringLiteral("Big"), data)
             .Written) {
        state.SkipWithError("the template was not written");
        return;
    }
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
        Tavrel::MainControls& c = main.Controls();
        auto& editor = static_cast<Tavrel::WebHtmlEditor&>(main.Editor());
        QElapsedTimer clock;
        clock.start();

        // Ctrl+O; once the box is up, Down to the large template and, once the window shows
        // it, Return. The box runs its own loop meanwhile.
        std::optional<LoopGap> gap;
        QTimer drive;
        int step = 0;
        bool held = false;
        bool asking = false;
        QElapsedTimer heldFor;
        QObject::connect(&drive, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->objectName() != QStringLiteral("frmPubTemplates") ||
                !dialog->isVisible())
                return;
            QWidget* focus = QApplication::focusWidget();
            QWidget* keys = focus && dialog->isAncestorOf(focus) ? focus : dialog;
            if (step == 0) {
                QListWidget* list = nullptr;
                for (QListWidget* each : dialog->findChildren<QListWidget*>())
                    if (each->isVisible())
                        list = each;
                if (!list)
                    return;
                step = 1;
                gap.emplace();
                QTest::keyClick(list, Qt::Key_Down);
                return;
            }
            if (!held) {
                // One question at a time: a pile of them would load the page the bench measures.
                if (!asking && main.windowTitle() == QStringLiteral("Corvimo - Preview \"Big\"")) {
                    asking = true;
                    editor.View()->page()->runJavaScript(
                        QStringLiteral("document.body.textContent.indexOf(\"%1\") >= 0").arg(last),
                        QWebEngineScript::ApplicationWorld,
                        [&held, &heldFor, &asking](const QVariant& v) {
                            asking = false;
                            if (!held && v.toBool()) {
                                held = true;
                                heldFor.start();
                            }
                        });
                }
                return;
            }
            if (!heldFor.hasExpired(1000))
                return;
            drive.stop();
            state.counters["choose_ms"] = double(gap->LongestMs());
            gap.emplace();
            QTest::keyClick(keys, Qt::Key_Return);
        });
        drive.start(20);
        QTest::keyClick(&main, Qt::Key_O, Qt::ControlModifier);
        drive.stop();
        RunUntil([&asking] { return !asking; }, 60000); // its answer must not reach gone locals
        if (!gap || !c.opt[8]->isChecked() || !PageHolds(*editor.View()->page(), last)) {
            state.SkipWithError("the template did not open in the rich body");
            return;
        }
        RunUntil([] { return false; }, 1000);
        state.counters["open_ms"] = double(gap->LongestMs());

        auto* box = qobject_cast<QPlainTextEdit*>(c.utbSource->EditWidget());
        if (!box) {
            state.SkipWithError("the source box is no plain text editor");
            return;
        }
        gap.emplace();
        {
            QElapsedTimer shown;
            shown.start();
            if (!ShowSource(c, *box, bytes)) {
                state.SkipWithError("Source did not show the body");
                return;
            }
            // From the click until the box shows the whole body, keys held meanwhile.
            state.counters["source_shown_ms"] = double(shown.elapsed());
        }
        RunUntil([] { return false; }, 1000);
        state.counters["source_ms"] = double(gap->LongestMs());

        gap.emplace();
        ClickTab(c, 2);
        QWebEngineView* preview = nullptr;
        bool loaded = false;
        RunUntil([&] {
            if (!preview && (preview = c.web->findChild<QWebEngineView*>()))
                QObject::connect(preview, &QWebEngineView::loadFinished,
                                 [&loaded](bool ok) { loaded = ok; });
            return loaded;
        });
        if (!loaded || !PageHolds(*preview->page(), last)) {
            state.SkipWithError("Preview did not show the body");
            return;
        }
        RunUntil([] { return false; }, 1000);
        state.counters["preview_ms"] = double(gap->LongestMs());

        // Back to Design, Source again, and Design after an edit in Source.
        gap.emplace();
        ClickTab(c, 0);
        if (!PageHolds(*editor.View()->page(), last)) {
            state.SkipWithError("Design did not show the body again");
            return;
        }
        RunUntil([] { return false; }, 1000);
        state.counters["design_ms"] = double(gap->LongestMs());
        gap.emplace();
        if (!ShowSource(c, *box, bytes)) {
            state.SkipWithError("Source did not show the body again");
            return;
        }
        RunUntil([] { return false; }, 1000);
        state.counters["source_again_ms"] = double(gap->LongestMs());
        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral(" Schlusswort"));
        gap.emplace();
        ClickTab(c, 0);
        if (!PageHolds(*editor.View()->page(), QStringLiteral("Schlusswort")) ||
            !PageHolds(*editor.View()->page(), last)) {
            state.SkipWithError("Design did not show the edited source");
            return;
        }
        RunUntil([] { return false; }, 1000);
        state.counters["edited_ms"] = double(gap->LongestMs());
        gap.reset();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        main.SetChanged(false);
    }
}

} // namespace

BENCHMARK(RichViews)
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({10, 0})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv);
}
