#include "mailcore/ErrorPolicy.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace Mailcore {

namespace {

bool debugOn = false;

ErrorPolicy::Reporter& reporter() {
    static ErrorPolicy::Reporter current;
    return current;
}

// A worker's report that the application's thread has not shown yet.
std::mutex waitingMutex;
std::optional<QString> waitingReport;

} // namespace

void ErrorPolicy::Init(const QStringList& arguments) {
    Debug(arguments.join(QLatin1Char(' ')).toUpper() == QLatin1String("/D"));
}

bool ErrorPolicy::Debug() {
    return debugOn;
}

void ErrorPolicy::Debug(bool on) {
    debugOn = on;
}

void ErrorPolicy::SetReporter(Reporter value) {
    reporter() = std::move(value);
}

namespace {

[[noreturn]] void ReportAndExit(const QString& report) {
    if (reporter())
        reporter()(report);
    else
        std::fprintf(stderr, "%s\n", report.toLocal8Bit().constData());
    std::fflush(stderr);
    std::exit(EXIT_FAILURE);
}

} // namespace

bool ErrorPolicy::Check(bool ok, const QString& step) {
    if (ok || !debugOn)
        return ok;
    const QString report = QStringLiteral("Failed: ") + step;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        ReportAndExit(report);
    // A worker neither shows the report nor ends the program under the threads that still run:
    // the application's thread does both, and the worker goes no further meanwhile.
    {
        const std::lock_guard lock(waitingMutex);
        waitingReport = report;
    }
    QMetaObject::invokeMethod(app, &ErrorPolicy::ReportWaiting, Qt::QueuedConnection);
    std::mutex parked;
    std::condition_variable never;
    std::unique_lock lock(parked);
    for (;;)
        never.wait(lock);
}

void ErrorPolicy::ReportWaiting() {
    std::optional<QString> report;
    {
        const std::lock_guard lock(waitingMutex);
        report = waitingReport;
    }
    if (report)
        ReportAndExit(*report);
}

} // namespace Mailcore
