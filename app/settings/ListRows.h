#pragma once

#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

namespace Tavrel {

// Rows of the options dialog's record lists: the columns, the record line in the tag (the
// same place the list loaders put it) and the default row in bold.
class ListRows {
public:
    static QTreeWidgetItem* Add(QTreeWidget* list, const QStringList& columns,
                                const QString& tag = {});
    static void Set(QTreeWidgetItem* row, const QStringList& columns, const QString& tag = {});
    static QStringList Columns(const QTreeWidgetItem* row);

    static bool IsBold(const QTreeWidgetItem* row);
    static QTreeWidgetItem* BoldRow(const QTreeWidget* list);
    // The row becomes the only bold row (none for a null row).
    static void MakeDefault(QTreeWidget* list, QTreeWidgetItem* row);
    // The row becomes the current and only selected row.
    static void SelectOnly(QTreeWidget* list, QTreeWidgetItem* row);
    // Every row, top to bottom.
    static QList<QTreeWidgetItem*> All(const QTreeWidget* list);
};

} // namespace Tavrel
