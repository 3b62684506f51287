#pragma once

#include "mailcore/services/RecordLists.h"

#include <QList>

class QTreeWidget;
class QTreeWidgetItem;

namespace Mailcore {

// Puts computed rows into a list of the options dialog: the columns, the record line as the
// row's tag (Qt::UserRole of column 0) and the default row's first three columns in bold.
class ListApplier {
public:
    static void Apply(QTreeWidget* list, const QList<ListRow>& rows);
    // The record line a row stands for.
    static QString Tag(const QTreeWidgetItem* item);
};

} // namespace Mailcore
