#pragma once

#include "app/FlatDialog.h"

#include <QStringList>

class QListWidget;

namespace Tavrel {

// The worksheet chooser: "All Sheets" and one row per worksheet, all ticked at first. OK hands
// back the ticked worksheet names; Close hands back none.
class frmPubSelSheets : public FlatDialog {
    Q_OBJECT
public:
    static constexpr auto HelpPage = "select-sheets.htm";

    frmPubSelSheets(QWidget* parent, const QStringList& sheets);

    QListWidget* lst() const { return lst_; }
    QPushButton* sbtOK() const { return sbtOK_; }
    QPushButton* sbtCancel() const { return sbtCancel_; }
    QPushButton* sbtHelp() const { return sbtHelp_; }

    // The ticked worksheets in list order, once OK closed the chooser; empty otherwise.
    const QStringList& Chosen() const { return chosen_; }

    void ReturnSelectedSheets();

private:
    QStringList chosen_;
    QListWidget* lst_;
    QPushButton* sbtHelp_;
    QPushButton* sbtOK_;
    QPushButton* sbtCancel_;
};

} // namespace Tavrel
