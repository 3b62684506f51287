// links: tavrel_ui Qt6::Test
// How long the main window stops on the run's first rich body: a plain default body, then
// Ctrl+O onto a small rich template and Return in the Open Template box. The figure is the
// longest the window's thread went without turning its event loop, seen by a 10 ms timer, from
// Ctrl+O until the page shows the template and a second after that. The argument: 1 starts the
// program's way, through the splash and its 3 s; 0 makes the window alone, so the editor's
// engine and page are made at the Ctrl+O. WebEngine starts once per process, so each argument
// runs in a process of its own:
//
//   QT_QPA_PLATFORM=offscreen build/bench/first_rich_bench --benchmark_filter=/1
//       --benchmark_counters_tabular=true (one line; then the same with /0)
#include "WindowBench.h"
#include "app/editor/WebHtmlEditor.h"
#include "app/shell/MainControls.h"
#include "app/shell/StartUp.h"
#include "app/shell/frmPubMain.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/services/TemplateData.h"
#include "mailcore/services/TemplateWriter.h"
#include "platform/ini/IniFile.h"
#include "platform/process/InstanceLock.h"
#include "tests/app/support/NoTray.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace {

// Whether the page's body holds the word, asked once a turn until it does.
bool PageShows(QWebEnginePage& page, const QString& word) {
    bool shown = false;
    bool asking = false;
    QTimer ask;
    QObject::connect(&ask, &QTimer::timeout, [&] {
        if (asking)
            return;
        asking = true;
        page.runJavaScript(QStringLiteral("document.body.textContent.indexOf('%1') >= 0").arg(word),
                           QWebEngineScript::ApplicationWorld, [&](const QVariant& holds) {
                               asking = false;
                               shown = shown || holds.toBool();
                           });
    });
    ask.start(20);
    const bool done = RunUntil([&shown] { return shown; }, 120000);
    RunUntil([&asking] { return !asking; }, 10000); // a late answer must not reach gone locals
    return done;
}

void FirstRichBody(benchmark::State& state) {
    static bool engineStarted = false;
    if (std::exchange(engineStarted, true)) {
        state.SkipWithError("WebEngine already runs in this process: one argument per process");
        return;
    }
    const bool throughSplash = state.range(0) != 0;
    Platform::IniFile::Write(Mailcore::DataFolders::Paths().psOptionsFile, QStringLiteral("Other"),
                             QStringLiteral("Format"), QStringLiteral("Plain"));
    Mailcore::Options::Shared().LoadAtStartup();
    Mailcore::TemplateData data;
    data.Exists = true;
    data.Subject = QStringLiteral("Klein");
    data.To = QStringLiteral("ann@example.org");
    data.Content = QStringLiteral("<html><body><p>Kleine Vorlage</p></body></html>");
    if (!Mailcore::TemplateWriter(Mailcore::DataFolders::Paths().psTemplatesPath)
             .Write(QStringLiteral("Klein"), data)
             .Written) {
        state.SkipWithError("the template was not written");
        return;
    }
    for (auto _ : state) {
        Testing::NoTray tray;
        QTemporaryDir folder;
        Platform::InstanceLock instance(folder.filePath(QStringLiteral("lock")));
        std::optional<Tavrel::StartUp> startUp;
        std::unique_ptr<Tavrel::frmPubMain> alone;
        Tavrel::frmPubMain* main = nullptr;
        if (throughSplash) {
            startUp.emplace(QStringList{}, folder.filePath(QStringLiteral("bin")), instance, &tray);
            if (startUp->Form_Initialize() != Tavrel::StartUp::Result::Run) {
                state.SkipWithError("the start-up did not run");
                return;
            }
            QSignalSpy finished(&*startUp, &Tavrel::StartUp::Finished);
            startUp->ShowSplash();
            if (!finished.wait(60000)) {
                state.SkipWithError("the splash did not end");
                return;
            }
            main = startUp->Main();
        } else {
            alone = std::make_unique<Tavrel::frmPubMain>(&tray);
            main = alone.get();
            main->Form_Load();
            main->show();
        }
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main)) {
            state.SkipWithError("the window did not show");
            return;
        }
        RunUntil([] { return false; }, 1000); // the window at rest, as a user finds it

        std::optional<LoopGap> gap;
        QTimer drive;
        QObject::connect(&drive, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->objectName() != QStringLiteral("frmPubTemplates") ||
                !dialog->isVisible())
                return;
            drive.stop();
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && dialog->isAncestorOf(focus) ? focus : dialog, Qt::Key_Return);
        });
        drive.start(20);
        gap.emplace();
        QTest::keyClick(main, Qt::Key_O, Qt::ControlModifier);
        drive.stop();
        auto* editor = qobject_cast<Tavrel::WebHtmlEditor*>(&main->Editor());
        if (!main->Controls().opt[8]->isChecked() || !editor ||
            !PageShows(*editor->View()->page(), QStringLiteral("Kleine Vorlage"))) {
            state.SkipWithError("the template did not open in the rich body");
            return;
        }
        RunUntil([] { return false; }, 1000);
        state.counters["longest_ms"] = double(gap->LongestMs());
        main->SetChanged(false);
    }
}

} // namespace

BENCHMARK(FirstRichBody)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv);
}
