#pragma once

#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "platform/ui/MessageBoxSeam.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <unistd.h>

// Runs the window's own event loop until done holds or the limit passes, as the program does.
template <typename Done> bool RunUntil(Done done, qint64 limitMs = 10 * 60 * 1000) {
    QEventLoop loop;
    QTimer look;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || clock.hasExpired(limitMs))
            loop.quit();
    });
    look.start(5);
    if (!done())
        loop.exec();
    return done();
}

// The longest gap between two turns of the window's event loop, seen by a 10 ms timer (it
// ticks in a dialog's loop too), the gap still open counted.
class LoopGap {
public:
    LoopGap() {
        clock_.start();
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            longestMs_ = std::max(longestMs_, now - last_);
            last_ = now;
        });
        tick_.start(10);
    }
    qint64 LongestMs() const { return std::max(longestMs_, clock_.elapsed() - last_); }

private:
    QElapsedTimer clock_;
    QTimer tick_;
    qint64 last_ = 0;
    qint64 longestMs_ = 0;
};

// The main of a benchmark that drives the real window with its WebEngine page: a data and
// config home of its own, the program's message texts, and every question answered No, as a
// user in a hurry would.
inline int RunWindowBenchmarks(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + u"/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/config").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + u"/cache").toLocal8Bit());
    if (geteuid() == 0) // the renderer's sandbox cannot run as root
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    Mailcore::Tips::Folder(QStringLiteral(CORVIMO_TEST_SUPPORT_DIR "/../../lang"));
    if (!home.isValid() || !Mailcore::DataFolders::ResolvePaths() ||
        !Mailcore::DataFolders::InitDataFolders())
        return 2;
    Mailcore::Options::Shared().LoadAtStartup();
    Platform::MessageBoxSeam::SetHandler(
        [](Platform::MessageBoxSeam::Style, const QString&, const QString&) {
            return Platform::MessageBoxSeam::Answer::No;
        });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
