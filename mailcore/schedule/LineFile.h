#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Mailcore {

// Reads a line file of the data folder whole: ANSI text, a line ends at CR LF, CR or LF.
class LineFile {
public:
    // Nothing when the file cannot be opened or holds a line above the readers' limit; a line
    // end after the last line starts no line. A file that is there but cannot be read or is
    // refused is named with the reason in unreadable (when given); a missing one is not.
    static std::optional<QStringList> Read(const QString& fileName, QString* unreadable = nullptr);
};

} // namespace Mailcore
