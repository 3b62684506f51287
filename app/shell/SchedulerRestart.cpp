#include "app/shell/SchedulerRestart.h"

#include "foundation/APIFuns.h"

#include <QFileInfo>
#include <QProcess>

namespace Tavrel {

QStringList SchedulerRestart::Arguments(const QStringList& commandLine) {
    if (commandLine.join(u' ').toUpper() == QStringLiteral("/D"))
        return {QStringLiteral("/D")};
    return {};
}

void SchedulerRestart::End() {
    Fundal::APIFuns().KillProcess(QString::fromLatin1(ImageName));
}

bool SchedulerRestart::Start(const QString& folder, const QStringList& arguments) {
    const QString program = folder + u'/' + QLatin1String(Executable);
    if (!QFileInfo(program).isExecutable())
        return false;
    return QProcess::startDetached(program, arguments, folder);
}

} // namespace Tavrel
