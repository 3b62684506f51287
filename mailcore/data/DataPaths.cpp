/*
 * Builds every data path from one absolute root by plain string joining: the data folder under the
 * cleaned root, the data and logs folders under it, the signs, templates and zips folders under
 * data, and each record file inside its folder, so changing one folder moves every path built from
 * it.
 */
#include "mailcore/data/DataPaths.h"

#include <QDir>

namespace Mailcore {

DataPaths DataPaths::FromRoot(const QString& root) {
    DataPaths p;
    // An empty or relative root returns the default struct, whose empty DataFolder makes IsValid
    // false.
    if (root.isEmpty() || !QDir::isAbsolutePath(root))
        return p;
    // cleanPath drops a trailing separator and redundant parts, so "/home/u/" and "/home/u" give
    // the same folder.
    p.DataFolder = QDir::cleanPath(root) + QStringLiteral("/Zelo/Korb");
    p.DataPath = p.DataFolder + QStringLiteral("/data");
    p.psSignsPath = p.DataPath + QStringLiteral("/signs");
    p.psTemplatesPath = p.DataPath + QStringLiteral("/templates");
    p.psLogsPath = p.DataFolder + QStringLiteral("/logs");
    p.psZipsPath = p.DataPath + QStringLiteral("/zips");
    p.psTemplatesFile = p.psTemplatesPath + QStringLiteral("/templates.dll");
    p.psSendersFile = p.DataPath + QStringLiteral("/senders.dll");
    p.psSignsFile = p.psSignsPath + QStringLiteral("/signs.dll");
    p.QueuesFile = p.DataPath + QStringLiteral("/queues.dll");
    p.psOptionsFile = p.DataPath + QStringLiteral("/options.dll");
    p.psPromptsFile = p.DataPath + QStringLiteral("/prompts.dll");
    p.psMacrosFile = p.DataPath + QStringLiteral("/macros.dll");
    p.psProxyFile = p.DataPath + QStringLiteral("/proxy.dll");
    p.psSMTPFile = p.DataPath + QStringLiteral("/smtp.dll");
    p.MarkerFile = p.DataFolder + QStringLiteral("/Korb data folder, please do not delete it");
    return p;
}

} // namespace Mailcore
