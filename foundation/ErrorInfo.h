#pragma once

#include <QString>

namespace Fundal {

// A failure handed to the caller instead of being skipped: number, source and description as
// the system reports them. Number 0 means success.
struct ErrorInfo {
    qint64 Number = 0;
    QString Source;
    QString Description;

    explicit operator bool() const { return Number != 0; }
};

} // namespace Fundal
