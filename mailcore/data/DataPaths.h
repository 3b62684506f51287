#pragma once

#include <QString>

namespace Mailcore {

// The paths of the data folder and its files, built from one root; folders carry no trailing
// separator.
struct DataPaths {
    QString DataFolder;
    QString DataPath;
    QString psSignsPath;
    QString psTemplatesPath;
    QString psLogsPath;
    QString psZipsPath;
    QString psTemplatesFile;
    QString psSendersFile;
    QString psSignsFile;
    QString QueuesFile;
    QString psOptionsFile;
    QString psPromptsFile;
    QString psMacrosFile;
    QString psProxyFile;
    QString psSMTPFile;
    QString MarkerFile;

    // Empty paths when root is empty or not absolute: a relative root would put the user's data
    // wherever the program happens to run.
    static DataPaths FromRoot(const QString& root);
    bool IsValid() const { return !DataFolder.isEmpty(); }
};

} // namespace Mailcore
