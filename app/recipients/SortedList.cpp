/*
 * Holds every row as a CaselessListItem, so sortItems orders the rows without regard to case.
 * AddRows adds a batch with repaints off and sorts once. AddNewRows first filters the batch
 * against case-folded texts, both those held and those earlier in the same batch.
 */
#include "app/recipients/SortedList.h"

#include "app/recipients/CaselessListItem.h"

namespace Tavrel {

SortedList::SortedList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
}

void SortedList::AddRows(const QStringList& rows) {
    if (rows.isEmpty())
        return;
    // Repaints stay off while the batch goes in and the whole list is sorted again.
    setUpdatesEnabled(false);
    for (const QString& row : rows)
        addItem(new CaselessListItem(row));
    sortItems(Qt::AscendingOrder);
    setUpdatesEnabled(true);
}

int SortedList::AddNewRows(const QStringList& rows) {
    // With "Ann" held, the input "ann", "Bob", "BOB" adds only "Bob" and gives 1.
    QSet<QString> held = FoldedRows();
    QStringList added;
    for (const QString& row : rows) {
        const QString folded = row.toCaseFolded();
        if (held.contains(folded))
            continue;
        held.insert(folded);
        added << row;
    }
    AddRows(added);
    return static_cast<int>(added.size());
}

QStringList SortedList::Rows() const {
    QStringList rows;
    rows.reserve(count());
    for (int i = 0; i < count(); ++i)
        rows << item(i)->text();
    return rows;
}

QStringList SortedList::SelectedRows() const {
    QStringList rows;
    for (int i = 0; i < count(); ++i) {
        if (item(i)->isSelected())
            rows << item(i)->text();
    }
    return rows;
}

void SortedList::RemoveSelected() {
    setUpdatesEnabled(false);
    // Walks backwards so that taking an item does not shift the indexes still to be visited.
    for (int i = count() - 1; i >= 0; --i) {
        if (item(i)->isSelected())
            delete takeItem(i);
    }
    setUpdatesEnabled(true);
}

QSet<QString> SortedList::FoldedRows() const {
    QSet<QString> folded;
    folded.reserve(count());
    for (int i = 0; i < count(); ++i)
        folded.insert(item(i)->text().toCaseFolded());
    return folded;
}

} // namespace Tavrel
