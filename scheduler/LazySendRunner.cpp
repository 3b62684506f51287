#include "scheduler/LazySendRunner.h"

#include "mailcore/schedule/SendQueue.h"
#include "mailcore/sending/SendLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <dlfcn.h>
#include <utility>

namespace Tavrels {

LazySendRunner::LazySendRunner(Setup setup) : setup_(std::move(setup)) {}

bool LazySendRunner::SendBusy() const {
    return runner_ && runner_->SendBusy();
}

void LazySendRunner::SendQueuedTasks() {
    if (!runner_ && !failed_ && HasWork())
        Load();
    if (runner_)
        runner_->SendQueuedTasks();
}

bool LazySendRunner::HasWork() const {
    if (!Mailcore::SendQueue(setup_.paths.QueuesFile).Names().isEmpty())
        return true;
    // Matched by hand: a wildcard filter would bring in the regular expression engine, which
    // would then stay resident all day.
    const QStringList files = QDir(JournalFolder(setup_.paths)).entryList(QDir::Files);
    return std::any_of(files.cbegin(), files.cend(), [](const QString& file) {
        return file.startsWith(u"run_") && file.endsWith(u".dll");
    });
}

void LazySendRunner::Load() {
    // Kept loaded for the program's life. dlopen rather than QLibrary: its error names the file.
    const QString path = QCoreApplication::applicationDirPath() + u'/' + QLatin1String(Library);
    void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW);
    if (const auto make = library ? reinterpret_cast<Make>(dlsym(library, Factory)) : nullptr) {
        runner_.reset(make(setup_));
        return;
    }
    failed_ = true;
    const QString error = QString::fromLocal8Bit(dlerror());
    qCritical("tavrels: %s", qUtf8Printable(error));
    Mailcore::SendLog(
        Mailcore::SendLog::PathFor(setup_.paths.psLogsPath, setup_.clock.Now().date()))
        .Append(QStringLiteral("Error: "), error);
}

} // namespace Tavrels
