#pragma once

#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "platform/ui/MessageBoxSeam.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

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
