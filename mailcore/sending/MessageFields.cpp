#include "mailcore/sending/MessageFields.h"

namespace Mailcore {

QString MessageFields::CharSetFor(const QString& caption, const QStringList& entries) {
    for (const QString& entry : entries) {
        const qsizetype bar = entry.indexOf(u" | ");
        if (bar >= 0 && entry.mid(bar + 3) == caption)
            return entry.left(bar);
    }
    return {};
}

} // namespace Mailcore
