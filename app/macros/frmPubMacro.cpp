/*
 * Lists the macros file in a three-column tree, one row per non-empty line split at Tabs into
 * name, text and category. A fourth field of D marks a built-in row, which is greyed and locked
 * against Edit and Delete. The recipient macros show the fixed sample person. A timer refreshes
 * the samples of date and time macros through the MacroExpander. Add and Edit open
 * frmPubMacroDetail, which writes the file and updates the rows itself. Delete removes the
 * selected user rows from the file one by one, then from the list.
 */
#include "app/macros/frmPubMacro.h"

#include "app/macros/frmPubMacroDetail.h"
#include "foundation/TxtFile.h"
#include "mailcore/data/Tips.h"
#include "mailcore/schedule/LineFile.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace Tavrel {

namespace {

// One invented person shows what the recipient macros stand for.
const QString SampleFirst = QStringLiteral("John");
const QString SampleLast = QStringLiteral("Smith");
const QString SampleAddress = QStringLiteral("john.smith@example.com");

} // namespace

// The clock goes to the expander that gives the date and time samples; an empty showEditor makes
// ShowEditor fall back to exec().
frmPubMacro::frmPubMacro(QWidget* parent, QString macrosFile, Mailcore::MacroExpander::Clock clock,
                         std::function<void(frmPubMacroDetail&)> showEditor)
    : ListManager(parent, QStringLiteral("frmPubMacro"), QStringLiteral("Macros Manager"),
                  HelpPage),
      file_(std::move(macrosFile)), expander_(std::move(clock)),
      showEditor_(std::move(showEditor)) {
    lsv_ = new QTreeWidget(this);
    lsv_->setObjectName(QStringLiteral("lsv"));
    lsv_->setHeaderLabels(
        {QStringLiteral("Macro"), QStringLiteral("(Sample) Text"), QStringLiteral("Category")});
    lsv_->setRootIsDecorated(false);
    lsv_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lsv_->setGeometry(FromTwips(90, 90, 7200, 4200));
    // Whole names and texts, umlauts too: the list scrolls sideways rather than cut a row.
    lsv_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    const int top = 4380;
    auto* label3 = new QLabel(QStringLiteral("Normal - User-defined."), this);
    label3->setObjectName(QStringLiteral("Label3"));
    label3->setGeometry(FromTwips(90, top, 2400, 195));
    auto* label2 = new QLabel(QStringLiteral("Gray - Predefined."), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setGeometry(FromTwips(90, top + 240, 2400, 195));
    label2->setForegroundRole(QPalette::PlaceholderText);
    auto* label1 = new QLabel(QStringLiteral("Sample recipient: ") + SampleFirst + u' ' +
                                  SampleLast + QStringLiteral(" <") + SampleAddress + u'>',
                              this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setGeometry(FromTwips(90, top + 480, 7200, 195));
    const int buttons = top + 840;
    sbtAdd_->setGeometry(FromTwips(90, buttons, 900, 360));
    sbtEdit_->setGeometry(FromTwips(1035, buttons, 900, 360));
    sbtDel_->setGeometry(FromTwips(1980, buttons, 900, 360));
    sbtHelp_->setGeometry(FromTwips(5445, buttons, 900, 360));
    sbtClose_->setGeometry(FromTwips(6390, buttons, 900, 360));
    tim_ = new QTimer(this);
    // Every SampleInterval milliseconds, 1600, the date and time rows get their current value
    // again, so a clock macro keeps showing the time.
    tim_->setInterval(SampleInterval);
    connect(tim_, &QTimer::timeout, this, &frmPubMacro::RefreshSamples);
    // The buttons follow the current row however it moves: click, keys or code.
    connect(lsv_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* row) { lsv_ItemClick(row); });
    EditOnDoubleClick(lsv_);
    FocusOrder(lsv_, {sbtAdd_, sbtEdit_, sbtDel_, sbtHelp_, sbtClose_});
    connect(lsv_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Each header click sorts by that column and then flips the order for the next click, so
        // the first click sorts ascending and the second descending.
        lsv_->sortItems(column, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
        ascending_ = !ascending_;
    });
    FitTo(sbtClose_, sbtClose_);
    ApplyTips();
    LoadMacroList();
    // Started last, once the rows are loaded, so the first refresh already walks the full list.
    tim_->start();
}

bool frmPubMacro::IsBuiltIn(const QTreeWidgetItem* row) {
    // A null row counts as not built-in, and only the role set while loading marks a row, not its
    // grey colour.
    return row && row->data(0, BuiltInRole).toBool();
}

// The four recipient macros give the sample person; any other name is asked of the expander as a
// date or time value.
QString frmPubMacro::Sample(const QString& name) const {
    if (name == u"{First Name of The Recipient}")
        return SampleFirst;
    if (name == u"{Last Name of The Recipient}")
        return SampleLast;
    if (name == u"{Full Name of The Recipient}")
        return SampleFirst + u' ' + SampleLast;
    if (name == u"{Email Address of The Recipient}")
        return SampleAddress;
    return expander_.DateTimeValue(name);
}

void frmPubMacro::LoadMacroList() {
    lsv_->clear();
    // The one line reader: a file with LF or lone CR line ends gives one row per line too.
    if (const auto lines = Mailcore::LineFile::Read(file_)) {
        // Built-in rows take the palette's disabled text colour; a failed read leaves the list
        // empty.
        const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
        QList<QTreeWidgetItem*> rows;
        for (const QString& line : *lines) {
            if (line.isEmpty())
                continue;
            const QStringList fields = line.split(u'\t');
            // Only the first three fields become columns, and a short line leaves the rest blank:
            // "{X}\tval" gives name {X}, text val and no category.
            auto* row = new QTreeWidgetItem(QStringList(fields.mid(0, 3)));
            const QString sample = Sample(fields.at(0));
            // The file's text gives way to the live sample when there is one, or when the name is
            // a date or time macro even though its value is empty; other rows keep the stored
            // text.
            if (!sample.isEmpty() || Mailcore::MacroExpander::IsDateTimeMacro(fields.at(0)))
                row->setText(1, sample);
            // A fourth field of D marks a predefined macro; any other value, such as the U the
            // editor writes, leaves the row editable.
            if (fields.value(3) == u"D") {
                for (int column = 0; column < 3; ++column)
                    row->setForeground(column, grey);
                row->setData(0, BuiltInRole, true);
            }
            rows << row;
        }
        lsv_->addTopLevelItems(rows);
    }
    // The first row is the current one, so the keys move on from it.
    lsv_->setCurrentItem(lsv_->topLevelItem(0));
    // Called directly as well, so Edit and Delete are set even when no current-item change is
    // signalled, for example with an empty list.
    lsv_ItemClick(lsv_->topLevelItem(0));
}

void frmPubMacro::lsv_ItemClick(QTreeWidgetItem* row) {
    // Edit and Delete are enabled only for a user row; no row, or a built-in one, disables both.
    const bool editable = row && !IsBuiltIn(row);
    sbtEdit_->setEnabled(editable);
    sbtDel_->setEnabled(editable);
}

void frmPubMacro::RefreshSamples() {
    // Only date and time rows change here; recipient samples and user texts stay as they were
    // loaded.
    for (int i = 0; i < lsv_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lsv_->topLevelItem(i);
        if (Mailcore::MacroExpander::IsDateTimeMacro(row->text(0)))
            row->setText(1, expander_.DateTimeValue(row->text(0)));
    }
}

void frmPubMacro::ShowEditor(frmPubMacroDetail& editor) {
    OpenHelpInBrowser(editor);
    // With showEditor set, the caller shows the editor; the help links are hooked up before either
    // way of showing it.
    if (showEditor_)
        showEditor_(editor);
    else
        editor.exec();
}

void frmPubMacro::sbtAdd_Click() {
    frmPubMacroDetail editor(*this);
    editor.setWindowTitle(QStringLiteral("Add Macro"));
    // The caption "Add Macro" alone puts the editor in add mode.
    editor.SetCategory(QStringLiteral("My Information"));
    ShowEditor(editor);
}

void frmPubMacro::sbtEdit_Click() {
    QTreeWidgetItem* row = lsv_->currentItem();
    if (!row || IsBuiltIn(row))
        return;
    // The selection is narrowed to the row being edited, which stays the current item that the
    // editor validates against and rewrites.
    lsv_->clearSelection();
    row->setSelected(true);
    frmPubMacroDetail editor(*this);
    editor.setWindowTitle(QStringLiteral("Edit Macro - ") + row->text(0));
    editor.txtMacro()->setText(row->text(0));
    // The editor rebuilds the stored line from these three columns plus U to find it in the file,
    // so they must equal the line's fields.
    editor.txtString()->setText(row->text(1));
    editor.SetCategory(row->text(2));
    ShowEditor(editor);
}

void frmPubMacro::sbtDel_Click() {
    // Nothing is deleted unless the user confirms.
    if (!AskYesNo(QStringLiteral("DEL_MACRO_PROMPT")))
        return;
    const Fundal::TxtFile txt;
    // Walks from the last row back, so taking a row out leaves the indexes still to visit valid;
    // each row is deleted from the file by its first Tab-separated field.
    for (int i = lsv_->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* row = lsv_->topLevelItem(i);
        if (!row->isSelected() || IsBuiltIn(row))
            continue;
        if (!txt.DeleteLine(file_, row->text(0), QStringLiteral("\t"), 0)) {
            Exclaim(u'\'' + file_ + u"' " + Mailcore::Tips::GetTip(QStringLiteral("SAVE_FAILED")));
            LoadMacroList(); // what is stored now
            // The first failed write stops the loop; rows deleted before it are already gone from
            // the file, and the reload shows that.
            break;
        }
        delete lsv_->takeTopLevelItem(i);
    }
    // Afterwards the first row, if any, is current and is the only selection, and the buttons
    // follow it.
    QTreeWidgetItem* first = lsv_->topLevelItem(0);
    lsv_->clearSelection();
    if (first) {
        lsv_->setCurrentItem(first);
        first->setSelected(true);
    }
    lsv_ItemClick(first);
}

} // namespace Tavrel
