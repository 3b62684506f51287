#pragma once

#include <QListWidget>
#include <QSet>
#include <QStringList>

namespace Tavrel {

// A multi-select list that keeps its rows sorted without regard to case. Rows come in as a
// batch and are sorted once, so a large file does not sort the list row by row.
class SortedList : public QListWidget {
    Q_OBJECT
public:
    explicit SortedList(QWidget* parent = nullptr);

    void AddRows(const QStringList& rows);
    // Adds each row that the list does not hold in any letter case; gives the number added.
    int AddNewRows(const QStringList& rows);
    QStringList Rows() const;
    QStringList SelectedRows() const;
    // Removes the selected rows, from the last to the first.
    void RemoveSelected();
    // The case-folded texts of the rows.
    QSet<QString> FoldedRows() const;
};

} // namespace Tavrel
