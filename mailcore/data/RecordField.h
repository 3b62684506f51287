#pragma once

#include <QString>

namespace Mailcore {

// The text of one field of a Tab-separated record line.
class RecordField {
public:
    // Tab, CR and LF become blanks, so a value can never shift the fields of its line.
    static QString Blanked(const QString& value);
    // Blanked, then leading and trailing spaces removed, as the dialogs store their fields.
    static QString Trimmed(const QString& value);
};

} // namespace Mailcore
