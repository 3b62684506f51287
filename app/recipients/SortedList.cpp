#include "app/recipients/SortedList.h"

#include "app/recipients/CaselessListItem.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace Tavrel {

SortedList::SortedList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
}

void SortedList::AddRows(const QStringList& rows) {
    if (rows.isEmpty())
        return;
    setUpdatesEnabled(false);
    for (const QString& row : rows)
        addItem(new CaselessListItem(row));
    sortItems(Qt::AscendingOrder);
    setUpdatesEnabled(true);
}

int SortedList::AddNewRows(const QStringList& rows) {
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

QList<int> SortedList::SelectedRowNumbers() const {
    // From the selection's ranges: asking each row whether it is selected looks the row up
    // by a linear search.
    QList<int> numbers;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            numbers << row;
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

QStringList SortedList::SelectedRows() const {
    QStringList rows;
    for (int row : SelectedRowNumbers())
        rows << item(row)->text();
    return rows;
}

void SortedList::RemoveSelected() {
    const QList<int> selected = SelectedRowNumbers();
    if (selected.isEmpty())
        return;
    // The rows that stay are put back at once: taking rows out one by one moves the rest of
    // the list each time.
    QStringList kept;
    kept.reserve(count() - selected.size());
    qsizetype next = 0;
    for (int row = 0; row < count(); ++row) {
        if (next < selected.size() && selected.at(next) == row)
            ++next;
        else
            kept << item(row)->text();
    }
    clear();
    AddRows(kept);
}

QSet<QString> SortedList::FoldedRows() const {
    QSet<QString> folded;
    folded.reserve(count());
    for (int i = 0; i < count(); ++i)
        folded.insert(item(i)->text().toCaseFolded());
    return folded;
}

} // namespace Tavrel
