#pragma once

#include <QString>
#include <QStringList>

namespace Fundal {

// The callers' dialog filter, pairs of a description and a pattern list each ended by a NUL
// ("Text\0*.txt;*.log\0All\0*.*\0"), as Qt name filters ("Text (*.txt *.log)", "All (*)").
class FileDialogFilter {
public:
    static QStringList ToNameFilters(const QString& Filter);
};

} // namespace Fundal
