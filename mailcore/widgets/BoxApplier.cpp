/*
 * Refills combo boxes with new entries while keeping the text each showed, through Refill; the
 * account box's text comes from RecordLists::AccountBoxText.
 */
#include "mailcore/widgets/BoxApplier.h"

#include "mailcore/services/RecordLists.h"

#include <QComboBox>

namespace Mailcore {

void BoxApplier::ApplyAccountBox(QComboBox* box, const QStringList& entries,
                                 const QString& defaultAccount) {
    if (!box)
        return;
    // currentText is read before Refill clears the box.
    Refill(box, entries, RecordLists::AccountBoxText(entries, box->currentText(), defaultAccount));
}

void BoxApplier::ApplySenderBoxes(QComboBox* sender, QComboBox* reply, const QStringList& entries) {
    // A null box is skipped.
    for (QComboBox* box : {sender, reply}) {
        if (box)
            Refill(box, entries, box->currentText());
    }
}

void BoxApplier::Refill(QComboBox* box, const QStringList& entries, const QString& text) {
    box->clear();
    box->addItems(entries);
    if (box->isEditable())
        box->setEditText(text);
    else
        box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text));
}

} // namespace Mailcore
