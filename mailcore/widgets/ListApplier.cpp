/*
 * Rebuilds a tree widget's rows from ListRow values, keeping each row's Tag under Qt::UserRole of
 * column 0 for Tag to read back.
 */
#include "mailcore/widgets/ListApplier.h"

#include <QTreeWidget>

namespace Mailcore {

void ListApplier::Apply(QTreeWidget* list, const QList<ListRow>& rows) {
    if (!list)
        return;
    // clear deletes the old items, so any item pointer kept from before is invalid afterwards.
    list->clear();
    for (const ListRow& row : rows) {
        auto* item = new QTreeWidgetItem(list, row.Columns);
        item->setData(0, Qt::UserRole, row.Tag);
        if (!row.Bold)
            continue;
        // Only columns 0 to 2 turn bold, whatever the number of columns.
        for (int column = 0; column < 3; ++column) {
            QFont font = item->font(column);
            font.setBold(true);
            item->setFont(column, font);
        }
    }
    list->viewport()->update();
}

QString ListApplier::Tag(const QTreeWidgetItem* item) {
    // A null item gives an empty string.
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

} // namespace Mailcore
