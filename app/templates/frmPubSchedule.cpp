/*
 * Builds the schedule dialog in code, then keeps the templates list, the chosen template's
 * schedule list and the setter frame in step. Choosing a template row reloads its schedule file
 * into lstSche_ and previews the template. Choosing a kind enables only that kind's fields. Add
 * gathers the pickers, repeat boxes, focus-loss results and listed rows into a ScheduleAdd::Input,
 * lets ScheduleAdd::Check decide, and appends the accepted line to the file before showing it.
 * Delete and Clear change the file first and the list after, and a failed write reloads the list
 * from the file.
 */
#include "app/templates/frmPubSchedule.h"

#include "app/FocusChecks.h"
#include "app/settings/TextBoxRules.h"
#include "app/templates/ScheduleAdd.h"
#include "app/templates/ScheduleChecks.h"
#include "foundation/ControlName.h"
#include "foundation/TxtFile.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "mailcore/schedule/LineFile.h"
#include "mailcore/schedule/ScheduleEntry.h"
#include "mailcore/services/AccountLookup.h"
#include "mailcore/services/TemplateAddressCheck.h"
#include "mailcore/services/TemplateStore.h"
#include "platform/files/AtomicFileGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace Tavrel {

namespace {

using Fundal::ControlName;
using Mailcore::ScheduleEntry;

// The pickers of each kind, the time picker last.
const std::array<std::vector<int>, 6> KindPickers = {{
    {0, 1}, // Yearly
    {3},    // Monthly by day, after cbb(1)
    {4, 5}, // Weekly
    {6},    // Daily
    {7},    // Specific
    {8, 2}, // Monthly by weekday, after cbb(0)
}};

// Design positions in twips. Inside the frame a kind's row holds its option and then its
// fields; the repeat row lies below the six kinds.
constexpr int Gap = 90;
constexpr int LabelHeight = 240;
constexpr int FieldHeight = 330;
constexpr int ButtonWidth = 900;
constexpr int ButtonHeight = 360;
constexpr int RowTop = 300;
constexpr int RowStep = 420;
constexpr int OptionLeft = 150;
constexpr int FieldLeft = 1410;
constexpr int ListWidth = 3000;
constexpr int ListHeight = 6100;
constexpr int FrameWidth = 5400;
// The repeat row sits below the six kind rows: 300 + 6 × 420 + 60 = 2880 twips, and the frame is
// then 2880 + 330 + 150 = 3360 twips high.
constexpr int RepeatTop = RowTop + 6 * RowStep + 60;
constexpr int FrameHeight = RepeatTop + FieldHeight + 150;

// Every field defaults to FieldHeight, so only labels and buttons pass a height.
QRect Twips(int left, int top, int width, int height = FieldHeight) {
    return FlatDialog::FromTwips(left, top, width, height);
}

} // namespace

frmPubSchedule::frmPubSchedule(MainWindowServices& main, const QString& templatesPath,
                               const QString& listFile, std::function<void()> showOptions,
                               QWidget* parent)
    : FlatDialog(parent ? parent : main.Window(), QStringLiteral("frmPubSchedule"),
                 QStringLiteral("Sending Schedule")),
      main_(main), templatesPath_(templatesPath), showOptions_(std::move(showOptions)),
      memory_(main) {
    BuildFrame();
    BuildLists();
    BuildButtons();
    Connect();
    ApplyTips();

    // Without a default SMTP account Add stays disabled; Add and its Alt+A key both check the
    // button's state.
    if (!Mailcore::AccountLookup::CheckDefaultSMTPAccount()) {
        Inform(QStringLiteral("NEED_SMTP_SET"));
        sbt_[0]->setEnabled(false);
    }
    const QDateTime now = QDateTime::currentDateTime();
    for (QDateTimeEdit* picker : dtp_)
        picker->setDateTime(now);
    // Index 0 of cbb(1) is the LastDay item, so the index equals the day of the month: on the
    // 15th, index 15 shows "15".
    cbb_[1]->setCurrentIndex(now.date().day());

    QString unreadable;
    const std::optional<QStringList> stored =
        Mailcore::TemplateStore::Stored(templatesPath_, listFile, &unreadable);
    const QStringList names = stored ? *stored : QStringList();
    // templates_ is false both for an empty list and for an unreadable one, so Add then has no
    // template name.
    templates_ = !names.isEmpty();
    // A list that could not be read shows no rows: it is not known to hold none.
    if (!stored)
        Exclaim(unreadable + u"\n\n" + Tip(QStringLiteral("TEMP_LIST_UNREAD")));
    else
        lstTemp_->addItems(templates_ ? names : QStringList{Tip(QStringLiteral("NO_TEMP"))});
    // The schedule is shown before any row is selected, so it starts as the placeholder or as
    // unread.
    ShowSchedule();
    opt_[MonthlyByDay]->setChecked(true);
    ChooseKind(MonthlyByDay);

    const QString edited = PreviewMemory::EditedName(main_.Title());
    // With no edited name the first row is chosen; a name not in the list gives -1, and then
    // nothing is selected.
    const int row = edited.isEmpty() ? 0 : int(names.indexOf(edited));
    // Selecting the row previews it.
    if (templates_ && row >= 0)
        lstTemp_->setCurrentRow(row);
}

void frmPubSchedule::BuildFrame() {
    fra_ = ControlName::Named(new QGroupBox(QStringLiteral("Schedule Setter"), this), "fra");
    fra_->setGeometry(Twips(Gap + ListWidth + Gap, Gap, FrameWidth, FrameHeight));

    // The kinds from the top down, each with its fields and their widths.
    struct KindRow {
        int option;
        const char* caption;
        std::vector<std::pair<QWidget*, int>> fields;
    };
    // Each format belongs to the picker with the same index, e.g. dtp(7) is the Specific picker
    // with date and time, and dtp(4) and dtp(8) show only a weekday.
    const char* formats[] = {
        "MMM dd", "HH:mm", "HH:mm", "HH:mm", "ddd", "HH:mm", "HH:mm", "MMM dd, yyyy HH:mm", "ddd"};
    for (int i = 0; i < 9; ++i) {
        dtp_[i] = ControlName::Named(new QDateTimeEdit(fra_), "dtp", i);
        dtp_[i]->setDisplayFormat(QString::fromLatin1(formats[i]));
    }
    cbb_[0] = ControlName::Named(new QComboBox(fra_), "cbb", 0);
    cbb_[0]->addItems({"First", "Second", "Third", "Fourth", "Fifth", "Last"});
    cbb_[1] = ControlName::Named(new QComboBox(fra_), "cbb", 1);
    // LastDay goes first so that items 1 to 31 sit at the index of their day.
    cbb_[1]->addItem(QString::fromLatin1(ScheduleEntry::LastDay));
    for (int day = 1; day <= 31; ++day)
        cbb_[1]->addItem(QStringLiteral("%1").arg(day, 2, 10, QChar(u'0')));

    // The rows run top-down in a different order from the Kind values; opt_ is indexed by Kind, so
    // MonthlyByWeekday (5) is the third row.
    const KindRow rows[] = {
        {Yearly, "&Yearly", {{dtp_[0], 1200}, {dtp_[1], 1000}}},
        {MonthlyByDay, "&Monthly", {{cbb_[1], 1200}, {dtp_[3], 1000}}},
        {MonthlyByWeekday, "M&onthly", {{cbb_[0], 1200}, {dtp_[8], 1000}, {dtp_[2], 1000}}},
        {Weekly, "&Weekly", {{dtp_[4], 1200}, {dtp_[5], 1000}}},
        {Daily, "&Daily", {{dtp_[6], 1000}}},
        {Specific, "&Specific", {{dtp_[7], 2300}}},
    };
    int top = RowTop;
    for (const KindRow& row : rows) {
        opt_[row.option] = ControlName::Named(
            new QRadioButton(QString::fromLatin1(row.caption), fra_), "opt", row.option);
        // The option takes the space up to the fields less one gap: 1410 − 150 − 90 = 1170 twips.
        opt_[row.option]->setGeometry(Twips(OptionLeft, top, FieldLeft - OptionLeft - Gap));
        int left = FieldLeft;
        for (auto [field, width] : row.fields) {
            field->setGeometry(Twips(left, top, width));
            left += width + Gap;
        }
        top += RowStep;
    }

    cbx_ = ControlName::Named(new QCheckBox(QStringLiteral("&Repeat"), fra_), "cbx");
    // Both boxes start at "0", which cbx_Click takes as "not set yet" and replaces with the stored
    // defaults.
    txtInterval_ = ControlName::Named(new QLineEdit(QStringLiteral("0"), fra_), "txtInterval");
    txtTimes_ = ControlName::Named(new QLineEdit(QStringLiteral("0"), fra_), "txtTimes");
    lbl_[1] = ControlName::Named(new QLabel(QStringLiteral("&Interval (Minutes)"), fra_), "lbl", 1);
    lbl_[3] = ControlName::Named(new QLabel(QStringLiteral("&Times"), fra_), "lbl", 3);
    // A picture button that belongs to the frame.
    sbt_[4] = ControlName::Named(new QPushButton(fra_), "sbt", 4);
    sbt_[4]->setAutoDefault(false);
    sbt_[4]->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    const std::pair<QWidget*, int> repeat[] = {{cbx_, 1050},        {lbl_[1], 1800},
                                               {txtInterval_, 480}, {lbl_[3], 600},
                                               {txtTimes_, 480},    {sbt_[4], FieldHeight}};
    int left = OptionLeft;
    for (auto [field, width] : repeat) {
        field->setGeometry(Twips(left, RepeatTop, width));
        left += width + Gap;
    }
    lbl_[1]->setBuddy(txtInterval_);
    lbl_[3]->setBuddy(txtTimes_);
    for (QLineEdit* box : {txtInterval_, txtTimes_}) {
        // Three digits at most, so a box holds 0 to 999, well inside the 16-bit range the checks
        // read.
        box->setMaxLength(3);
        TextBoxRules::SelectAllOnFocus(box);
        TextBoxRules::DigitsOnly(box);
    }
    // The repeat boxes and their labels stay disabled until Repeat is ticked.
    for (QWidget* widget :
         std::initializer_list<QWidget*>{lbl_[1], lbl_[3], txtInterval_, txtTimes_})
        widget->setEnabled(false);
}

void frmPubSchedule::BuildLists() {
    auto* lList = ControlName::Named(new QLabel(QStringLiteral("Templates List"), this), "lList");
    lList->setGeometry(Twips(Gap, Gap, ListWidth, LabelHeight));
    lstTemp_ = ControlName::Named(new QListWidget(this), "lstTemp");
    lstTemp_->setGeometry(Twips(Gap, Gap + LabelHeight + Gap, ListWidth, ListHeight));
    // Long names scroll sideways.
    lstTemp_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    const QRect frame = fra_->geometry();
    auto* lSche = ControlName::Named(
        new QLabel(QStringLiteral("Schedule of Selected Template"), this), "lSche");
    // Placed in pixels next to the frame: twips divided by 15, so Gap 90 is 6 pixels. bottom() + 1
    // is the first pixel below the frame, since QRect::bottom is top + height − 1.
    lSche->setGeometry(frame.left(), frame.bottom() + 1 + Gap / 15, frame.width(),
                       LabelHeight / 15);
    lstSche_ = ControlName::Named(new QListWidget(this), "lstSche");
    lstSche_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstSche_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const int scheTop = lSche->geometry().bottom() + 1 + Gap / 15;
    // The schedule list fills the space down to the templates list's bottom edge, so both lists
    // end level.
    lstSche_->setGeometry(frame.left(), scheTop, frame.width(),
                          lstTemp_->geometry().bottom() + 1 - scheTop);
}

void frmPubSchedule::BuildButtons() {
    // Close ends on the frame's right edge; Clear, Delete, Add and Help run leftwards from it.
    const std::pair<int, const char*> row[] = {
        {3, "Close"}, {2, "&Clear"}, {1, "Delete"}, {0, "&Add"}, {5, "Help"}};
    const int top = lstSche_->geometry().bottom() + 1 + Gap / 15;
    int right = fra_->geometry().right() + 1;
    for (auto [index, caption] : row) {
        // Each button is 900 / 15 = 60 pixels wide and 360 / 15 = 24 high; the next one ends a
        // 6-pixel gap to its left.
        const QRect place(right - ButtonWidth / 15, top, ButtonWidth / 15, ButtonHeight / 15);
        sbt_[index] = AddButton(QStringLiteral("sbt"), QString::fromLatin1(caption), place);
        right = place.left() - Gap / 15;
    }
    // sbt(4) is left out because it was made in BuildFrame as the frame's own picture button.
    for (int i : {0, 1, 2, 3, 5})
        sbt_[i]->setProperty(ControlName::IndexProperty, i);
    FitTo(lstSche_, sbt_[3]);
}

void frmPubSchedule::Connect() {
    connect(lstTemp_, &QListWidget::currentRowChanged, this, &frmPubSchedule::ChooseTemplate);
    for (int i = 0; i < 6; ++i)
        connect(opt_[i], &QRadioButton::clicked, this, [this, i] { ChooseKind(i); });
    connect(cbx_, &QCheckBox::clicked, this, &frmPubSchedule::cbx_Click);
    connect(sbt_[0], &QPushButton::clicked, this, &frmPubSchedule::Add);
    connect(sbt_[1], &QPushButton::clicked, this, &frmPubSchedule::Delete);
    connect(sbt_[2], &QPushButton::clicked, this, &frmPubSchedule::Clear);
    connect(sbt_[3], &QPushButton::clicked, this, &frmPubSchedule::reject);
    connect(sbt_[4], &QPushButton::clicked, this, [this] {
        if (showOptions_)
            showOptions_();
    });
    connect(sbt_[5], &QPushButton::clicked, this,
            [this] { RequestHelp(QString::fromLatin1(HelpPage)); });
    // The frame's controls were made inside it, out of the dialog's own sight.
    for (QWidget* child : fra_->findChildren<QWidget*>())
        child->installEventFilter(this);
    // The two checks run when a box loses focus; they store intervalRefused_ and timesRefused_,
    // which Add passes on.
    auto* checks = new FocusChecks(this);
    checks->Add(txtInterval_, [this] { IntervalCheck(); });
    checks->Add(txtTimes_, [this] { TimesCheck(); });
}

QString frmPubSchedule::TemplateName() const {
    const QListWidgetItem* item = lstTemp_->currentItem();
    return item ? item->text() : QString();
}

QString frmPubSchedule::SchedulePath() const {
    return ScheduleEntry::FilePath(templatesPath_, TemplateName());
}

bool frmPubSchedule::HasEntries() const {
    // A disabled schedule list holds only the placeholder or nothing (unread), so it has no real
    // entries.
    return lstSche_->isEnabled() && lstSche_->count() > 0;
}

void frmPubSchedule::ShowSchedule() {
    lstSche_->clear();
    scheduleUnread_.clear();
    // With no real template or no selected row the path stays empty and the list gets the NO_SCHE
    // placeholder.
    const QString path = templates_ && lstTemp_->currentItem() ? SchedulePath() : QString();
    const std::optional<QStringList> read =
        path.isEmpty() ? QStringList() : Mailcore::LineFile::Read(path, &scheduleUnread_);
    // A schedule that could not be read shows no rows: it is not known to hold none.
    if (!scheduleUnread_.isEmpty()) {
        lstSche_->setEnabled(false);
        // The list is left empty and disabled, so HasEntries is false and Delete and Clear do
        // nothing.
        return TellScheduleUnread();
    }
    const QStringList lines = read.value_or(QStringList());
    lstSche_->addItems(lines.isEmpty() ? QStringList{Tip(QStringLiteral("NO_SCHE"))} : lines);
    lstSche_->setEnabled(!lines.isEmpty());
    if (!lines.isEmpty())
        lstSche_->setCurrentRow(0);
}

void frmPubSchedule::TellScheduleUnread() {
    Exclaim(scheduleUnread_ + u"\n\n" + Tip(QStringLiteral("SCHE_UNREAD")));
}

void frmPubSchedule::ChooseTemplate(int row) {
    // A row of -1 means no current row, e.g. while the list is emptied.
    if (row < 0)
        return;
    ShowSchedule();
    // The placeholder row is not a template and is never previewed.
    if (!templates_)
        return;
    memory_.Preview(lstTemp_->item(row)->text());
}

void frmPubSchedule::ChooseKind(int index) {
    // Everything is disabled first, so only the chosen kind's combo and pickers end up enabled.
    for (QDateTimeEdit* picker : dtp_)
        picker->setEnabled(false);
    for (QComboBox* list : cbb_)
        list->setEnabled(false);
    if (index == MonthlyByDay)
        cbb_[1]->setEnabled(true);
    if (index == MonthlyByWeekday)
        cbb_[0]->setEnabled(true);
    for (int picker : KindPickers[index])
        dtp_[picker]->setEnabled(true);
    // Focus goes to the kind's first field: its combo for the two monthly kinds, otherwise its
    // first picker.
    QWidget* first = index == MonthlyByDay       ? static_cast<QWidget*>(cbb_[1])
                     : index == MonthlyByWeekday ? static_cast<QWidget*>(cbb_[0])
                                                 : dtp_[KindPickers[index].front()];
    first->setFocus();
}

int frmPubSchedule::CurrentKind() const {
    for (int i = 0; i < 6; ++i)
        if (opt_[i]->isChecked())
            return i;
    // With no option checked, Monthly by day is taken, as in the constructor.
    return MonthlyByDay;
}

QTime frmPubSchedule::KindTime() const {
    // The last picker of each kind carries its time, e.g. MonthlyByWeekday {8, 2} reads dtp(2).
    return dtp_[KindPickers[CurrentKind()].back()]->time();
}

QString frmPubSchedule::EntryLine(bool withRepeat) const {
    std::optional<ScheduleEntry::Repeat> repeat;
    // The repeat part takes the boxes' text as typed; it is checked only later, in
    // ScheduleAdd::Check.
    if (withRepeat)
        repeat = ScheduleEntry::Repeat{txtInterval_->text(), txtTimes_->text()};
    const QTime time = KindTime();
    switch (CurrentKind()) {
    case Yearly:
        return ScheduleEntry::Yearly(dtp_[0]->date(), time, repeat);
    case MonthlyByDay:
        // Index 0 is the LastDay item, any other index is the day number itself.
        return ScheduleEntry::MonthlyByDay(cbb_[1]->currentIndex(), time, repeat);
    case MonthlyByWeekday:
        // Only the weekday of dtp(8)'s date counts (Qt: 1 Monday to 7 Sunday); the ordinal comes
        // from cbb(0)'s text.
        return ScheduleEntry::MonthlyByWeekday(cbb_[0]->currentText(), dtp_[8]->date().dayOfWeek(),
                                               time, repeat);
    case Weekly:
        return ScheduleEntry::Weekly(dtp_[4]->date().dayOfWeek(), time, repeat);
    case Daily:
        return ScheduleEntry::Daily(time, repeat);
    // Specific falls here, together with any other kind value.
    default:
        return ScheduleEntry::Specific(dtp_[7]->date(), time, repeat);
    }
}

void frmPubSchedule::cbx_Click() {
    const bool on = cbx_->isChecked();
    for (QWidget* widget :
         std::initializer_list<QWidget*>{lbl_[1], lbl_[3], txtInterval_, txtTimes_})
        widget->setEnabled(on);
    if (!on)
        return;
    const auto& other = Mailcore::Options::Shared().psOtherOpt;
    // Only a box still at "0" gets the stored default; unticking Repeat later keeps the values
    // typed.
    if (txtInterval_->text() == u"0")
        txtInterval_->setText(other[5]);
    if (txtTimes_->text() == u"0")
        txtTimes_->setText(other[6]);
    txtInterval_->setFocus();
}

void frmPubSchedule::IntervalCheck() {
    intervalRefused_ = !ScheduleChecks::IntervalPasses(txtInterval_->text());
    if (intervalRefused_)
        Inform(QStringLiteral("INTERVAL_LIMIT"));
}

void frmPubSchedule::TimesCheck() {
    // The interval box is read as it stands, even when its own check refused it, together with the
    // current kind's time.
    timesRefused_ = !ScheduleChecks::TimesPass(txtTimes_->text(), txtInterval_->text(), KindTime());
    if (timesRefused_)
        Inform(QStringLiteral("TIMES_LIMIT"));
}

void frmPubSchedule::Add() {
    // Alt+A reaches Add even when the button is disabled, e.g. without an SMTP account.
    if (!sbt_[0]->isEnabled())
        return;
    // A schedule that could not be read is not added to, since its rows are unknown.
    if (!scheduleUnread_.isEmpty())
        return TellScheduleUnread();
    ScheduleAdd::Input input;
    input.intervalRefused = intervalRefused_;
    input.timesRefused = timesRefused_;
    // With only the placeholder listed, templateName stays empty and Check refuses with
    // NEED_TEMP_S.
    if (templates_)
        input.templateName = TemplateName();
    input.entry = EntryLine(false);
    input.repeated = EntryLine(true);
    if (CurrentKind() == Specific)
        input.specific = dtp_[7]->dateTime();
    input.repeat = cbx_->isChecked();
    input.interval = txtInterval_->text();
    input.times = txtTimes_->text();
    input.start = KindTime();
    // Rows are passed only when they are real entries, so the placeholder text never counts as a
    // duplicate.
    if (HasEntries())
        for (int i = 0; i < lstSche_->count(); ++i)
            input.rows << lstSche_->item(i)->text();
    const Mailcore::TemplateAddressCheck addresses(templatesPath_);
    QString line;
    const auto refusal = ScheduleAdd::Check(
        input, [&](const QString& name) { return addresses.CheckTemplateAddrs(name); },
        QDateTime::currentDateTime(), line);
    if (refusal) {
        const QString text = Tip(refusal->key);
        // INVALID_MSG is always shown with the template name in quotes; any other key is quoted
        // only when it carries text.
        return InformText(refusal->quoted.isEmpty() && refusal->key != u"INVALID_MSG"
                              ? text
                              : u'\'' + refusal->quoted + u"' " + text);
    }
    if (SchedulePath().isEmpty() || !Fundal::TxtFile().AppendLine(SchedulePath(), line))
        return WriteFailed();
    // The placeholder is cleared before the first real line goes in.
    if (!HasEntries()) {
        lstSche_->clear();
        lstSche_->setEnabled(true);
    }
    lstSche_->addItem(line);
    lstSche_->setCurrentRow(0);
}

void frmPubSchedule::Delete() {
    if (!HasEntries())
        return;
    if (!AskYesNo(QStringLiteral("DEL_SCHE_PROMPT")))
        return;
    // Walking back to front keeps the indexes of rows not yet visited unchanged when takeItem
    // removes one.
    for (int row = lstSche_->count() - 1; row >= 0; --row) {
        if (!lstSche_->item(row)->isSelected())
            continue;
        // The first failed delete stops the loop; lines already deleted stay deleted, and
        // WriteFailed reloads the list from the file.
        if (SchedulePath().isEmpty() ||
            !Fundal::TxtFile().DeleteLine(SchedulePath(), lstSche_->item(row)->text()))
            return WriteFailed();
        delete lstSche_->takeItem(row);
    }
    // When every row is gone the list is reloaded, which brings back the NO_SCHE placeholder.
    if (lstSche_->count() == 0)
        ShowSchedule();
    else
        lstSche_->setCurrentRow(0);
}

void frmPubSchedule::Clear() {
    if (!HasEntries())
        return;
    if (!AskYesNo(QStringLiteral("CLS_SCHE_PROMPT")))
        return;
    const QString path = SchedulePath();
    if (path.isEmpty())
        return WriteFailed();
    Platform::AtomicFileGroup removal(templatesPath_);
    removal.Remove(QFileInfo(path).fileName());
    // Commit returns the failing file's name on failure and nothing on success.
    if (removal.Commit())
        return WriteFailed();
    ShowSchedule();
}

void frmPubSchedule::WriteFailed() {
    const QString path = SchedulePath();
    // With no schedule path the template's name is quoted instead.
    Exclaim(u'\'' + (path.isEmpty() ? TemplateName() : path) + u"' " +
            Tip(QStringLiteral("SAVE_FAILED")));
    ShowSchedule(); // what is stored now
}

void frmPubSchedule::reject() {
    // The preview memory is restored before the dialog closes.
    memory_.Restore();
    FlatDialog::reject();
}

void frmPubSchedule::OnKey(QKeyEvent* event) {
    // Delete acts on the schedule only when focus is not in a text field, so the key still edits
    // typed text.
    if (event->key() == Qt::Key_F1)
        RequestHelp(QString::fromLatin1(HelpPage));
    else if (IsAltKey(event, Qt::Key_A))
        Add();
    else if (event->key() == Qt::Key_Delete && !FocusTypesText())
        Delete();
    else if (IsAltKey(event, Qt::Key_C))
        Clear();
}

} // namespace Tavrel
