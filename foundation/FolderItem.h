#pragma once

#include "foundation/FileItem.h"

#include <QList>
#include <QString>

namespace Fundal {

// What callers read of a folder: Size is the total of every file below it, Files the files
// directly in it.
struct FolderItem {
    QString Path;
    QString Name;
    qint64 Size = 0;
    QList<FileItem> Files;
    qint32 SubFoldersCount = 0;
};

} // namespace Fundal
