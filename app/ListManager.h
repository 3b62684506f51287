#pragma once

#include "app/FlatDialog.h"

#include <initializer_list>

class QAbstractItemView;

namespace Tavrel {

class DialogKeys;

// The frame of the macros and input prompt managers: a list of entries with the buttons Add,
// Edit, Delete, Close and Help. The keys act as they go down wherever the focus is: F1 Help,
// Alt+A Add, Alt+E Edit, the Delete key Delete; Edit and Delete, by key or by a double-click
// on a row, only while their buttons are enabled.
class ListManager : public FlatDialog {
    Q_OBJECT
public:
    QPushButton* sbtAdd() const { return sbtAdd_; }
    QPushButton* sbtEdit() const { return sbtEdit_; }
    QPushButton* sbtDel() const { return sbtDel_; }
    QPushButton* sbtClose() const { return sbtClose_; }
    QPushButton* sbtHelp() const { return sbtHelp_; }

protected:
    ListManager(QWidget* parent, const QString& name, const QString& caption, const char* helpPage);

    // The commands of the three list buttons.
    virtual void Add() = 0;
    virtual void Edit() = 0;
    virtual void Delete() = 0;

    // A double-click on a row of the list runs Edit.
    void EditOnDoubleClick(QAbstractItemView* list);
    // The list has the focus first; Tab goes on through the buttons in this order.
    void FocusOrder(QWidget* list, std::initializer_list<QWidget*> buttons);

    // The managers' keys; a manager adds its own.
    DialogKeys* keys_;
    QPushButton* sbtAdd_;
    QPushButton* sbtEdit_;
    QPushButton* sbtDel_;
    QPushButton* sbtClose_;
    QPushButton* sbtHelp_;

private:
    void RunIfEnabled(QPushButton* button, void (ListManager::*command)());

    const char* helpPage_;
};

} // namespace Tavrel
