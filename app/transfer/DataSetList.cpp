/*
 * Fills a checkable list from the data-set rows, all ticked, with the current row set to 0. Row 0
 * acts as a master tick: a click or tick change on row 0 copies its state to every other row. A
 * change on any other row affects only that row. Ticked reads the ticked captions back.
 */
#include "app/transfer/DataSetList.h"

#include "mailcore/transfer/DataSets.h"

namespace Tavrel {

DataSetList::DataSetList(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("lst"));
    for (const Mailcore::DataSet& set : Mailcore::DataSets::Rows()) {
        auto* row = new QListWidgetItem(set.Caption, this);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Checked);
    }
    setCurrentRow(0);
    connect(this, &QListWidget::itemClicked, this, &DataSetList::lst_Click);
    // itemChanged also catches a tick changed without a click, such as by the space key.
    connect(this, &QListWidget::itemChanged, this, &DataSetList::lst_Click);
}

QStringList DataSetList::Ticked() const {
    QStringList captions;
    for (int i = 0; i < count(); ++i) {
        if (item(i)->checkState() == Qt::Checked)
            captions << item(i)->text();
    }
    return captions;
}

void DataSetList::lst_Click(QListWidgetItem* clicked) {
    if (row(clicked) != 0)
        return;
    // While the ticks are copied, no itemChanged is emitted for the copied rows.
    const QSignalBlocker quiet(this);
    for (int i = 1; i < count(); ++i)
        item(i)->setCheckState(clicked->checkState());
}

} // namespace Tavrel
