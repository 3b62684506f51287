#pragma once

#include <QListWidget>
#include <QStringList>

namespace Tavrel {

// The list of data sets with a check box on each row, all ticked at first. A click while
// "All Data" is the current row copies its tick to every other row; ticking another row
// changes only that row.
class DataSetList : public QListWidget {
    Q_OBJECT
public:
    explicit DataSetList(QWidget* parent = nullptr);

    // The captions of the ticked rows, in list order.
    QStringList Ticked() const;

private:
    void lst_Click(QListWidgetItem* item);
};

} // namespace Tavrel
