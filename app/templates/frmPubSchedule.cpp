#include "app/templates/frmPubSchedule.h"

#include "app/templates/ScheduleAdd.h"
#include "app/templates/ScheduleChecks.h"
#include "foundation/ControlName.h"
#include "foundation/GenFuns.h"
#include "foundation/TxtFile.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "mailcore/schedule/LineFile.h"
#include "mailcore/schedule/ScheduleEntry.h"
#include "mailcore/services/AccountLookup.h"
#include "mailcore/services/TemplateAddressCheck.h"
#include "platform/ui/MessageBoxSeam.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace Tavrel {

namespace {

using Mailcore::ScheduleEntry;
using Platform::MessageBoxSeam;

const QString AppTitle = QStringLiteral("Corvimo");

QString Tip(const QString& key) {
    return Mailcore::Tips::GetTip(key);
}

void Inform(const QString& text) {
    MessageBoxSeam::Show(MessageBoxSeam::Style::Information, AppTitle, text);
}

using Fundal::ControlName;

// The pickers of each kind, the time picker last.
const std::array<std::vector<int>, 6> KindPickers = {{
    {0, 1}, // Yearly
    {3},    // Monthly by day, after cbb(1)
    {4, 5}, // Weekly
    {6},    // Daily
    {7},    // Specific
    {8, 2}, // Monthly by weekday, after cbb(0)
}};

} // namespace

frmPubSchedule::frmPubSchedule(MainWindowServices& main, const QString& templatesPath,
                               const QString& listFile, std::function<void()> showOptions,
                               QWidget* parent)
    : QDialog(parent ? parent : main.Window()), main_(main), templatesPath_(templatesPath),
      showOptions_(std::move(showOptions)), memory_(main) {
    setObjectName(QStringLiteral("frmPubSchedule"));
    setModal(true);
    setWindowTitle(QStringLiteral("Sending Schedule"));
    Build();
    Fundal::GenFuns().SetTip(this);

    if (!Mailcore::AccountLookup::CheckDefaultSMTPAccount()) {
        Inform(Tip(QStringLiteral("NEED_SMTP_SET")));
        sbt_[0]->setEnabled(false);
    }
    const QDateTime now = QDateTime::currentDateTime();
    for (QDateTimeEdit* picker : dtp_)
        picker->setDateTime(now);
    cbb_[1]->setCurrentIndex(now.date().day());

    const QStringList names = Mailcore::LineFile::Read(listFile).value_or(QStringList());
    templates_ = !names.isEmpty();
    lstTemp_->addItems(names.isEmpty() ? QStringList{Tip(QStringLiteral("NO_TEMP"))} : names);
    ShowSchedule();
    opt_[MonthlyByDay]->setChecked(true);
    ChooseKind(MonthlyByDay);

    const QString edited = PreviewMemory::EditedName(main_.Title());
    const int row = edited.isEmpty() ? 0 : int(names.indexOf(edited));
    // Selecting the row previews it.
    if (templates_ && row >= 0)
        lstTemp_->setCurrentRow(row);
}

void frmPubSchedule::Build() {
    lstTemp_ = ControlName::Named(new QListWidget(this), "lstTemp");
    lstSche_ = ControlName::Named(new QListWidget(this), "lstSche");
    lstSche_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstSche_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    lstTemp_->setMinimumSize(3000 / 15, 6100 / 15);

    const char* captions[] = {"&Yearly", "&Monthly", "&Weekly", "&Daily", "&Specific", "M&onthly"};
    for (int i = 0; i < 6; ++i)
        opt_[i] =
            ControlName::Named(new QRadioButton(QString::fromLatin1(captions[i]), this), "opt", i);
    const char* formats[] = {
        "MMM dd", "HH:mm", "HH:mm", "HH:mm", "ddd", "HH:mm", "HH:mm", "MMM dd, yyyy HH:mm", "ddd"};
    for (int i = 0; i < 9; ++i) {
        dtp_[i] = ControlName::Named(new QDateTimeEdit(this), "dtp", i);
        dtp_[i]->setDisplayFormat(QString::fromLatin1(formats[i]));
    }
    cbb_[0] = ControlName::Named(new QComboBox(this), "cbb", 0);
    cbb_[0]->addItems({"First", "Second", "Third", "Fourth", "Fifth", "Last"});
    cbb_[1] = ControlName::Named(new QComboBox(this), "cbb", 1);
    cbb_[1]->addItem(QString::fromLatin1(ScheduleEntry::LastDay));
    for (int day = 1; day <= 31; ++day)
        cbb_[1]->addItem(QStringLiteral("%1").arg(day, 2, 10, QChar(u'0')));

    cbx_ = ControlName::Named(new QCheckBox(QStringLiteral("&Repeat"), this), "cbx");
    const auto* digits = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
    txtInterval_ = ControlName::Named(new QLineEdit(QStringLiteral("0"), this), "txtInterval");
    txtTimes_ = ControlName::Named(new QLineEdit(QStringLiteral("0"), this), "txtTimes");
    for (QLineEdit* box : {txtInterval_, txtTimes_}) {
        box->setMaxLength(3);
        box->setValidator(digits);
        box->setEnabled(false);
    }
    lbl_[1] = ControlName::Named(new QLabel(QStringLiteral("&Interval (Minutes)"), this), "lbl", 1);
    lbl_[1]->setBuddy(txtInterval_);
    lbl_[3] = ControlName::Named(new QLabel(QStringLiteral("&Times"), this), "lbl", 3);
    lbl_[3]->setBuddy(txtTimes_);
    lbl_[1]->setEnabled(false);
    lbl_[3]->setEnabled(false);

    const char* buttons[] = {"&Add", "Delete", "&Clear", "Close", "Options", "Help"};
    for (int i = 0; i < 6; ++i) {
        sbt_[i] =
            ControlName::Named(new QPushButton(QString::fromLatin1(buttons[i]), this), "sbt", i);
        sbt_[i]->setAutoDefault(false);
    }

    auto* frame = ControlName::Named(new QGroupBox(QStringLiteral("Schedule Setter"), this), "fra");
    auto* grid = new QGridLayout(frame);
    const auto row = [&](int line, QRadioButton* option, std::initializer_list<QWidget*> fields) {
        grid->addWidget(option, line, 0);
        int column = 1;
        for (QWidget* field : fields)
            grid->addWidget(field, line, column++);
    };
    row(0, opt_[Yearly], {dtp_[0], dtp_[1]});
    row(1, opt_[MonthlyByDay], {cbb_[1], dtp_[3]});
    row(2, opt_[MonthlyByWeekday], {cbb_[0], dtp_[8], dtp_[2]});
    row(3, opt_[Weekly], {dtp_[4], dtp_[5]});
    row(4, opt_[Daily], {dtp_[6]});
    row(5, opt_[Specific], {dtp_[7]});
    auto* repeat = new QHBoxLayout;
    for (QWidget* widget :
         std::initializer_list<QWidget*>{cbx_, lbl_[1], txtInterval_, lbl_[3], txtTimes_, sbt_[4]})
        repeat->addWidget(widget);
    grid->addLayout(repeat, 6, 0, 1, 4);

    auto* right = new QVBoxLayout;
    right->addWidget(frame);
    right->addWidget(ControlName::Named(
        new QLabel(QStringLiteral("Schedule of Selected Template"), this), "lSche"));
    right->addWidget(lstSche_);
    auto* left = new QVBoxLayout;
    left->addWidget(
        ControlName::Named(new QLabel(QStringLiteral("Templates List"), this), "lList"));
    left->addWidget(lstTemp_);
    auto* lists = new QHBoxLayout;
    lists->addLayout(left);
    lists->addLayout(right);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(sbt_[5]);
    row2->addStretch();
    for (int i : {0, 1, 2, 3})
        row2->addWidget(sbt_[i]);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(row2);
    layout->setSizeConstraint(QLayout::SetFixedSize);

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
            [this] { Q_EMIT HelpRequested(QString::fromLatin1(HelpPage)); });
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

QString frmPubSchedule::TemplateName() const {
    const QListWidgetItem* item = lstTemp_->currentItem();
    return item ? item->text() : QString();
}

QString frmPubSchedule::SchedulePath() const {
    return ScheduleEntry::FilePath(templatesPath_, TemplateName());
}

bool frmPubSchedule::HasEntries() const {
    return lstSche_->isEnabled() && lstSche_->count() > 0;
}

void frmPubSchedule::ShowSchedule() {
    lstSche_->clear();
    const QString path = templates_ && lstTemp_->currentItem() ? SchedulePath() : QString();
    const QStringList lines =
        path.isEmpty() ? QStringList() : Mailcore::LineFile::Read(path).value_or(QStringList());
    lstSche_->addItems(lines.isEmpty() ? QStringList{Tip(QStringLiteral("NO_SCHE"))} : lines);
    lstSche_->setEnabled(!lines.isEmpty());
    if (!lines.isEmpty())
        lstSche_->setCurrentRow(0);
}

void frmPubSchedule::ChooseTemplate(int row) {
    if (row < 0)
        return;
    ShowSchedule();
    if (!templates_)
        return;
    memory_.Preview(lstTemp_->item(row)->text());
}

void frmPubSchedule::ChooseKind(int index) {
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
}

int frmPubSchedule::CurrentKind() const {
    for (int i = 0; i < 6; ++i)
        if (opt_[i]->isChecked())
            return i;
    return MonthlyByDay;
}

QTime frmPubSchedule::KindTime() const {
    return dtp_[KindPickers[CurrentKind()].back()]->time();
}

QString frmPubSchedule::EntryLine(bool withRepeat) const {
    std::optional<ScheduleEntry::Repeat> repeat;
    if (withRepeat)
        repeat = ScheduleEntry::Repeat{txtInterval_->text(), txtTimes_->text()};
    const QTime time = KindTime();
    switch (CurrentKind()) {
    case Yearly:
        return ScheduleEntry::Yearly(dtp_[0]->date(), time, repeat);
    case MonthlyByDay:
        return ScheduleEntry::MonthlyByDay(cbb_[1]->currentIndex(), time, repeat);
    case MonthlyByWeekday:
        return ScheduleEntry::MonthlyByWeekday(cbb_[0]->currentText(), dtp_[8]->date().dayOfWeek(),
                                               time, repeat);
    case Weekly:
        return ScheduleEntry::Weekly(dtp_[4]->date().dayOfWeek(), time, repeat);
    case Daily:
        return ScheduleEntry::Daily(time, repeat);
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
    if (txtInterval_->text() == u"0")
        txtInterval_->setText(other[5]);
    if (txtTimes_->text() == u"0")
        txtTimes_->setText(other[6]);
    txtInterval_->setFocus();
}

void frmPubSchedule::IntervalCheck() {
    intervalRefused_ = !ScheduleChecks::IntervalPasses(txtInterval_->text());
    if (intervalRefused_)
        Inform(Tip(QStringLiteral("INTERVAL_LIMIT")));
}

void frmPubSchedule::TimesCheck() {
    timesRefused_ = !ScheduleChecks::TimesPass(txtTimes_->text(), txtInterval_->text(), KindTime());
    if (timesRefused_)
        Inform(Tip(QStringLiteral("TIMES_LIMIT")));
}

void frmPubSchedule::Add() {
    if (!sbt_[0]->isEnabled())
        return;
    const bool noTemplate =
        !lstTemp_->currentItem() || (lstTemp_->count() == 1 && !lstSche_->isEnabled() &&
                                     TemplateName() == Tip(QStringLiteral("NO_TEMP")));
    ScheduleAdd::Input input;
    input.intervalRefused = intervalRefused_;
    input.timesRefused = timesRefused_;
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
        return Inform(refusal->quoted.isEmpty() && refusal->key != u"INVALID_MSG"
                          ? text
                          : u'\'' + refusal->quoted + u"' " + text);
    }
    if (!SchedulePath().isEmpty())
        Fundal::TxtFile().AppendLine(SchedulePath(), line);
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
    if (MessageBoxSeam::Show(MessageBoxSeam::Style::YesNo, AppTitle,
                             Tip(QStringLiteral("DEL_SCHE_PROMPT"))) != MessageBoxSeam::Answer::Yes)
        return;
    for (int row = lstSche_->count() - 1; row >= 0; --row) {
        if (!lstSche_->item(row)->isSelected())
            continue;
        if (!SchedulePath().isEmpty())
            Fundal::TxtFile().DeleteLine(SchedulePath(), lstSche_->item(row)->text());
        delete lstSche_->takeItem(row);
    }
    if (lstSche_->count() == 0)
        ShowSchedule();
    else
        lstSche_->setCurrentRow(0);
}

void frmPubSchedule::Clear() {
    if (!HasEntries())
        return;
    if (MessageBoxSeam::Show(MessageBoxSeam::Style::YesNo, AppTitle,
                             Tip(QStringLiteral("CLS_SCHE_PROMPT"))) != MessageBoxSeam::Answer::Yes)
        return;
    if (!SchedulePath().isEmpty())
        QFile::remove(SchedulePath());
    ShowSchedule();
}

void frmPubSchedule::reject() {
    memory_.Restore();
    QDialog::reject();
}

bool frmPubSchedule::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == txtInterval_)
            IntervalCheck();
        else if (watched == txtTimes_)
            TimesCheck();
    }
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1) {
            Q_EMIT HelpRequested(QString::fromLatin1(HelpPage));
            return true;
        }
        if (key->key() == Qt::Key_Delete && !key->isAutoRepeat()) {
            Delete();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace Tavrel
