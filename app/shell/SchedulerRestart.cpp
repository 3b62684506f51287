#include "app/shell/SchedulerRestart.h"

#include "mailcore/data/DataFolders.h"
#include "platform/process/InstanceLock.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/process/ProcessStopper.h"

#include <QFileInfo>

namespace Tavrel {

QStringList SchedulerRestart::Arguments(const QStringList& commandLine) {
    if (commandLine.join(u' ').toUpper() == QStringLiteral("/D"))
        return {QStringLiteral("/D")};
    return {};
}

void SchedulerRestart::End(const QString& dataFolder, int timeoutMs) {
    const auto holder = Platform::InstanceLock::Holder(
        Platform::InstanceLock::PathFor(QLatin1String(Executable), dataFolder));
    if (holder)
        Platform::ProcessStopper::Stop(*holder, timeoutMs);
}

void SchedulerRestart::End() {
    End(Mailcore::DataFolders::Paths().DataFolder);
}

bool SchedulerRestart::Start(const QString& folder, const QStringList& arguments) {
    const QString program = folder + u'/' + QLatin1String(Executable);
    if (!QFileInfo(program).isExecutable())
        return false;
    return Platform::ProcessLauncher::Spawn(program, arguments, folder);
}

} // namespace Tavrel
