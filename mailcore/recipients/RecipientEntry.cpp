#include "mailcore/recipients/RecipientEntry.h"

namespace Mailcore {

QStringView RecipientEntry::Address(QStringView entry) {
    const qsizetype open = entry.indexOf(u'<');
    if (open < 0)
        return entry;
    const QStringView address = entry.sliced(open + 1);
    return address.endsWith(u'>') ? address.chopped(1) : address;
}

} // namespace Mailcore
