#pragma once

#include <QString>

namespace Fundal {

// What callers read of a file: its name, full path and size in bytes.
struct FileItem {
    QString Name;
    QString Path;
    qint64 Size = 0;
};

} // namespace Fundal
