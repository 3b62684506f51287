/*
 * Works on a QTreeWidget's top-level rows: fills the cells and the tag kept as user data in column
 * 0, reads the shown cells back, and marks the default with a bold font on every cell.
 */
#include "app/settings/ListRows.h"

#include "mailcore/widgets/ListApplier.h"

#include <QTreeWidget>

namespace Tavrel {

namespace {

void SetBold(QTreeWidgetItem* row, bool bold) {
    // Bold is set on each cell of the row, so IsBold can test column 0 alone.
    for (int column = 0; column < row->columnCount(); ++column) {
        QFont font = row->font(column);
        font.setBold(bold);
        row->setFont(column, font);
    }
}

} // namespace

QTreeWidgetItem* ListRows::Add(QTreeWidget* list, const QStringList& columns, const QString& tag) {
    auto* row = new QTreeWidgetItem(list);
    Set(row, columns, tag);
    return row;
}

void ListRows::Set(QTreeWidgetItem* row, const QStringList& columns, const QString& tag) {
    for (int column = 0; column < columns.size(); ++column)
        row->setText(column, columns[column]);
    row->setData(0, Qt::UserRole, tag);
}

QStringList ListRows::Columns(const QTreeWidgetItem* row) {
    QStringList columns;
    // A row may hold more cells than its list shows (a bold font set on them).
    const int count = row->treeWidget() ? row->treeWidget()->columnCount() : row->columnCount();
    for (int column = 0; column < count; ++column)
        columns << row->text(column);
    return columns;
}

bool ListRows::IsBold(const QTreeWidgetItem* row) {
    // A null row reads as not bold.
    return row && row->font(0).bold();
}

QTreeWidgetItem* ListRows::BoldRow(const QTreeWidget* list) {
    for (QTreeWidgetItem* row : All(list))
        if (IsBold(row))
            return row;
    return nullptr;
}

void ListRows::MakeDefault(QTreeWidget* list, QTreeWidgetItem* row) {
    for (QTreeWidgetItem* each : All(list))
        SetBold(each, each == row);
    // Repaints so that the changed fonts show.
    list->viewport()->update();
}

void ListRows::SelectOnly(QTreeWidget* list, QTreeWidgetItem* row) {
    // Clears the selection first, so a null row leaves nothing selected.
    list->clearSelection();
    if (!row)
        return;
    list->setCurrentItem(row);
    row->setSelected(true);
}

// Takes only the top-level items; child rows are not included.
QList<QTreeWidgetItem*> ListRows::All(const QTreeWidget* list) {
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i);
    return rows;
}

} // namespace Tavrel
