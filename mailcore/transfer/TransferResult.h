#pragma once

#include <QString>
#include <QStringList>

namespace Mailcore {

// What an export or import run has to say: a message key and, after a copy, the paths that
// failed or were left out.
struct TransferResult {
    QString MessageKey;
    QStringList Failed;
};

} // namespace Mailcore
