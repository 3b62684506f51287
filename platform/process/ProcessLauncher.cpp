#include "platform/process/ProcessLauncher.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace Platform {

bool ProcessLauncher::Open(const QString& target) {
    if (target.isEmpty())
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}

bool ProcessLauncher::Run(const QString& command) {
    const QString target = command.trimmed();
    if (target.isEmpty())
        return false;
    const QFileInfo info(target);
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(info.absoluteFilePath(), {});
    if (info.exists())
        return Open(target);
    const QUrl url(target, QUrl::StrictMode);
    if (url.isValid() && url.scheme().size() > 1)
        return Open(target);
    const QString program = QStandardPaths::findExecutable(target);
    if (!program.isEmpty())
        return QProcess::startDetached(program, {});
    return false;
}

} // namespace Platform
