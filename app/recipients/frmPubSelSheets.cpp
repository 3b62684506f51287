/*
 * Shows a workbook's worksheet names as tickable rows under an "All Sheets" row and, on OK, keeps
 * the ticked names. frmPubSelCts reads Chosen after the chooser closes. chosen_ is set only when
 * OK finds at least one ticked sheet, so Close and Esc leave it untouched.
 */
#include "app/recipients/frmPubSelSheets.h"

#include "app/DialogKeys.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace Tavrel {

frmPubSelSheets::frmPubSelSheets(QWidget* parent, const QStringList& sheets)
    : FlatDialog(parent, QStringLiteral("frmPubSelSheets"), QStringLiteral("Select Sheet(s)")) {
    auto* label =
        new QLabel(QStringLiteral("Please tick the worksheet(s) of this workbook to read."), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    label->setGeometry(FromTwips(90, 90, 3900, 420));
    lst_ = new QListWidget(this);
    lst_->setObjectName(QStringLiteral("lst"));
    lst_->setGeometry(FromTwips(90, 600, 3900, 2700));
    // All rows start ticked, so pressing OK at once chooses every worksheet.
    for (const QString& name : QStringList{QStringLiteral("All Sheets")} + sheets) {
        auto* row = new QListWidgetItem(name, lst_);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Checked);
    }
    lst_->setCurrentRow(0);
    // The first row stands for every worksheet: its tick goes to all of them.
    connect(lst_, &QListWidget::itemChanged, this, [this](QListWidgetItem* row) {
        if (lst_->row(row) != 0)
            return;
        // Blocking signals keeps each row ticked here from firing itemChanged again. Ticking or
        // unticking a single sheet row never changes the first row.
        const QSignalBlocker quiet(lst_);
        for (int i = 1; i < lst_->count(); ++i)
            lst_->item(i)->setCheckState(row->checkState());
    });
    const int top = 3390;
    sbtHelp_ =
        AddButton(QStringLiteral("sbtHelp"), QStringLiteral("Help"), FromTwips(90, top, 900, 360));
    sbtOK_ =
        AddButton(QStringLiteral("sbtOK"), QStringLiteral("OK"), FromTwips(2145, top, 900, 360));
    sbtCancel_ = AddButton(QStringLiteral("sbtCancel"), QStringLiteral("Close"),
                           FromTwips(3090, top, 900, 360));
    connect(sbtHelp_, &QPushButton::clicked, this,
            [this] { RequestHelp(QString::fromLatin1(HelpPage)); });
    connect(sbtOK_, &QPushButton::clicked, this, &frmPubSelSheets::ReturnSelectedSheets);
    connect(sbtCancel_, &QPushButton::clicked, this, &QDialog::reject);
    FitTo(sbtCancel_, sbtCancel_);
    ApplyTips();
    // On the press: the release of the key that answered the question before the chooser
    // opened is not a choice.
    auto* keys = new DialogKeys(this);
    keys->Add(Qt::Key_F1, Qt::NoModifier, [this] { sbtHelp_->click(); });
    // Return presses OK, the same as the F1 binding does for help.
    keys->Add(Qt::Key_Return, Qt::NoModifier, [this] { sbtOK_->click(); });
}

void frmPubSelSheets::ReturnSelectedSheets() {
    QStringList chosen;
    // Row 0 is skipped, so only real worksheet names are returned.
    for (int i = 1; i < lst_->count(); ++i) {
        if (lst_->item(i)->checkState() == Qt::Checked)
            chosen << lst_->item(i)->text();
    }
    // With nothing ticked, the chooser says so and stays open.
    if (chosen.isEmpty()) {
        Inform(QStringLiteral("NEED_SHEET"));
        return;
    }
    chosen_ = chosen;
    accept();
}

} // namespace Tavrel
