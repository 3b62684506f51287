#include "mailcore/ErrorPolicy.h"

#include <cstdio>
#include <cstdlib>

namespace Mailcore {

namespace {

bool debugOn = false;

ErrorPolicy::Reporter& reporter() {
    static ErrorPolicy::Reporter current;
    return current;
}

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

bool ErrorPolicy::Check(bool ok, const QString& step) {
    if (ok || !debugOn)
        return ok;
    const QString report = QStringLiteral("Failed: ") + step;
    if (reporter())
        reporter()(report);
    else
        std::fprintf(stderr, "%s\n", report.toLocal8Bit().constData());
    std::fflush(stderr);
    std::exit(EXIT_FAILURE);
}

} // namespace Mailcore
