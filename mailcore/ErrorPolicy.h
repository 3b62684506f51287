#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace Mailcore {

// How both programs treat a failing step. Started with "/D", the first failure ends the program
// with a report; otherwise the step is skipped and its target left unchanged.
class ErrorPolicy {
public:
    using Reporter = std::function<void(const QString& report)>;

    // Reads the switch from the command line without the program name: the whole line,
    // upper-cased, must be "/D".
    static void Init(const QStringList& arguments);
    static bool Debug();
    static void Debug(bool on);

    // Shows the report before the program ends; the default writes it to standard error.
    static void SetReporter(Reporter reporter);

    // Returns ok. A failure under "/D" reports `step` and ends the program with exit code 1;
    // from a worker thread, the application's thread reports and ends it, and the worker stops
    // where it is.
    static bool Check(bool ok, const QString& step);

    // For the application's thread while it waits for a worker: a worker's failure that waits
    // for this thread to report it is reported now and the program ends; without one, returns.
    // A wait for a stopped worker would otherwise never end.
    static void ReportWaiting();

    // Runs one step, turning an exception into a failure of that step.
    template <typename Step> static bool Run(const QString& step, Step&& body) {
        bool ok = false;
        try {
            ok = body();
        } catch (...) {
            ok = false;
        }
        return Check(ok, step);
    }
};

} // namespace Mailcore
