/*
 * Blanked swaps Tab, CR and LF one for one for spaces, keeping the length; Trimmed then trims the
 * edges.
 */
#include "mailcore/data/RecordField.h"

#include "mailcore/sending/SpaceTrim.h"

namespace Mailcore {

QString RecordField::Blanked(const QString& value) {
    QString text = value;
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return text;
}

QString RecordField::Trimmed(const QString& value) {
    return SpaceTrim::Trim(Blanked(value));
}

} // namespace Mailcore
