/*
 * Fills a candidate list from text or workbook files and lets the user copy candidates into To, CC
 * and BCC lists, which OK merges into the main window's boxes. Text files are read at once through
 * RecipientReader. Workbooks are read by a WorkbookJob while the dialog keeps answering the user.
 * While job_ is set, a second Open, OK, and closing by Cancel or Esc are all blocked until
 * WorkbookRead clears it. Reading problems are reported each in its own box after the rows are
 * added. The status label shows the tooltip of the button or list the mouse enters; otherwise it
 * falls back to the resting text, or to the reading text while a workbook is read.
 */
#include "app/recipients/frmPubSelCts.h"

#include "app/HintLabel.h"
#include "app/MainWindowServices.h"
#include "app/recipients/SortedList.h"
#include "app/recipients/frmPubSelSheets.h"
#include "foundation/APIFuns.h"
#include "mailcore/recipients/RecipientEntry.h"
#include "mailcore/recipients/RecipientFile.h"
#include "platform/ui/InputBoxSeam.h"
#include "platform/ui/MessageBoxSeam.h"
#include "smtp/MailAddress.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSet>

namespace Tavrel {

using Mailcore::SheetChoice;
using Platform::MessageBoxSeam;

namespace {

// Asks through the input box, with the tip of key as the question, the app title as caption and
// answer filled in; callers treat an empty result as the user stopping.
QString Ask(const QString& key, const QString& answer) {
    return Platform::InputBoxSeam::Ask(FlatDialog::Tip(key),
                                       QString::fromLatin1(FlatDialog::AppTitle), answer);
}

// The separator as the separator question names it: {Tab} for a Tab, any other in quotes.
QString SeparatorName(const QString& separator) {
    return separator == u"\t" ? QStringLiteral("{Tab}") : u'"' + separator + u'"';
}

// The mailbox an entry of a box or a candidate row names, as the send tells mailboxes apart.
QString MergeKey(QStringView entry) {
    // Entries are compared by mailbox alone, so two entries that name the same mailbox with
    // different surrounding text count as one when merging.
    return Qpx::MailAddress::Mailbox(Mailcore::RecipientEntry::Address(entry).toString());
}

} // namespace

frmPubSelCts::frmPubSelCts(MainWindowServices& main,
                           std::function<void(frmPubSelSheets&)> showSheets)
    : FlatDialog(main.Window(), QStringLiteral("frmPubSelCts"),
                 QStringLiteral("Select Recipients from Files")),
      main_(main), showSheets_(std::move(showSheets)) {
    sbtOpen_ = AddButton(QStringLiteral("sbtOpen"), QStringLiteral("&Open..."),
                         FromTwips(90, 90, 1005, 360));
    sbtClear_ = AddButton(QStringLiteral("sbtClear"), QStringLiteral("C&lear"),
                          FromTwips(1125, 90, 1005, 360));
    sbtSelAll_ = AddButton(QStringLiteral("sbtSelAll"), QStringLiteral("Select &All"),
                           FromTwips(2160, 90, 1005, 360));
    sbtDel_ = AddButton(QStringLiteral("sbtDel"), QStringLiteral("&Delete"),
                        FromTwips(5340, 90, 1005, 360));
    const auto list = [this](const QString& name, QRect geometry) {
        auto* list = new SortedList(this);
        list->setObjectName(name);
        list->setGeometry(geometry);
        return list;
    };
    const int top = 540;
    lstAll_ = list(QStringLiteral("lstAll"), FromTwips(90, top, 4050, 3900));
    lstTo_ = list(QStringLiteral("lstTo"), FromTwips(5340, top, 4050, 1020));
    lstCC_ = list(QStringLiteral("lstCC"), FromTwips(5340, top + 1320, 4050, 1020));
    lstBCC_ = list(QStringLiteral("lstBCC"), FromTwips(5340, top + 2640, 4050, 1020));
    sbtTo_ = AddButton(QStringLiteral("sbtTo"), QStringLiteral("&To ->"),
                       FromTwips(4200, top, 1080, 360));
    sbtCC_ = AddButton(QStringLiteral("sbtCC"), QStringLiteral("&CC ->"),
                       FromTwips(4200, top + 1320, 1080, 360));
    sbtBCC_ = AddButton(QStringLiteral("sbtBCC"), QStringLiteral("&BCC ->"),
                        FromTwips(4200, top + 2640, 1080, 360));
    const int bottom = 4530;
    sttPrompt_ = new QLabel(QString::fromLatin1(RestingText), this);
    sttPrompt_->setObjectName(QStringLiteral("sttPrompt"));
    sttPrompt_->setTextFormat(Qt::PlainText);
    sttPrompt_->setGeometry(FromTwips(90, bottom + 60, 6450, 255));
    sttPrompt_->setMouseTracking(true);
    setMouseTracking(true);
    sbtHelp_ = AddButton(QStringLiteral("sbtHelp"), QStringLiteral("Help"),
                         FromTwips(6600, bottom, 900, 360));
    sbtOK_ =
        AddButton(QStringLiteral("sbtOK"), QStringLiteral("OK"), FromTwips(7545, bottom, 900, 360));
    sbtCancel_ = AddButton(QStringLiteral("sbtCancel"), QStringLiteral("Cancel"),
                           FromTwips(8490, bottom, 900, 360));

    connect(sbtOpen_, &QPushButton::clicked, this, &frmPubSelCts::ReadRecipientsFile);
    connect(sbtClear_, &QPushButton::clicked, lstAll_, &QListWidget::clear);
    connect(sbtSelAll_, &QPushButton::clicked, lstAll_, &QListWidget::selectAll);
    connect(sbtTo_, &QPushButton::clicked, this,
            [this] { MoveSelectedRecipients(QStringLiteral("T")); });
    connect(sbtCC_, &QPushButton::clicked, this,
            [this] { MoveSelectedRecipients(QStringLiteral("C")); });
    connect(sbtBCC_, &QPushButton::clicked, this,
            [this] { MoveSelectedRecipients(QStringLiteral("B")); });
    connect(sbtDel_, &QPushButton::clicked, this, &frmPubSelCts::sbtDel_Click);
    connect(sbtOK_, &QPushButton::clicked, this, &frmPubSelCts::MergeRecipientsIntoMessage);
    connect(sbtCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(sbtHelp_, &QPushButton::clicked, this,
            [this] { RequestHelp(QString::fromLatin1(HelpPage)); });
    // A double-click copies one candidate straight into To; in To, CC or BCC a double-click
    // removes the current row.
    connect(lstAll_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* row) { lstTo_->AddNewRows({row->text()}); });
    for (SortedList* target : {lstTo_, lstCC_, lstBCC_}) {
        connect(target, &QListWidget::itemDoubleClicked, this,
                [target] { delete target->takeItem(target->currentRow()); });
    }
    // Buttons and lists get this filter so that entering them shows their tooltip in the label,
    // and so that Delete can remove rows from a target list.
    for (QWidget* hinted : findChildren<QWidget*>()) {
        if (qobject_cast<QPushButton*>(hinted) || qobject_cast<SortedList*>(hinted))
            hinted->installEventFilter(this);
    }
    ApplyTips();
    // The hint beside the buttons wraps; the dialog ends below the taller of the two.
    sttPrompt_->setGeometry(FromTwips(90, bottom, 6450, 360));
    QStringList hints;
    // The label may show any of these tooltips, so all of them are passed to HintLabel::Fit.
    for (const QWidget* hinted : findChildren<QWidget*>())
        if (qobject_cast<const QPushButton*>(hinted) || qobject_cast<const SortedList*>(hinted))
            hints << hinted->toolTip();
    HintLabel::Fit(sttPrompt_, hints);
    FitTo(lstTo_,
          sttPrompt_->height() > sbtOK_->height() ? static_cast<QWidget*>(sttPrompt_) : sbtOK_);
}

void frmPubSelCts::SetStatus(const QString& text) {
    sttPrompt_->setText(text);
}

void frmPubSelCts::Rest() {
    // While a workbook is read, the label keeps saying so.
    sttPrompt_->setText(job_ ? readingText_ : QString::fromLatin1(RestingText));
}

void frmPubSelCts::ReadRecipientsFile() {
    if (job_)
        return; // one file at a time
    const QString filter = QStringLiteral(
        "Text Files (Tab Separated, *.txt)|*.txt|Excel Files (*.xls; *.xlsx)|*.xls;*.xlsx|"
        "Comma Separated Values (*.csv)|*.csv|All Files (*.*)|*.*|");
    const QString path = Fundal::APIFuns()
                             .GetFilesOpenName(winId(), QStringLiteral("Open Recipients File"),
                                               QString(filter).replace(u'|', QChar()))
                             .value(0);
    if (path.isEmpty())
        return;
    if (!QFile::exists(path)) {
        Exclaim(u'\'' + path + QStringLiteral("' ") + Tip(QStringLiteral("FILE_DELETED")));
        return;
    }
    QString mode;
    // The column question is asked again until the answer is 1 or 2; an empty answer ends the open
    // with nothing read.
    do {
        mode = Ask(QStringLiteral("INPUT_COL"), QStringLiteral("2"));
    } while (mode != u"1" && mode != u"2" && !mode.isEmpty());
    if (mode.isEmpty())
        return;
    QString separator;
    // Only column mode 2 on a file that is not a workbook needs a separator, and a separator the
    // file is known to use is taken without asking. Typing {Tab} stands for the Tab character; any
    // other answer is used as typed.
    if (mode == u"2" && !Mailcore::RecipientFile::IsWorkbook(path)) {
        separator = Mailcore::RecipientFile::KnownSeparator(path);
        if (separator.isEmpty()) {
            separator = Ask(QStringLiteral("INPUT_SEP"), QStringLiteral("{Tab}"));
            if (separator.isEmpty())
                return;
            if (separator == u"{Tab}")
                separator = QStringLiteral("\t");
        }
    }
    // Workbooks leave here to be read in the background; the rest of this method handles text
    // files only.
    if (Mailcore::RecipientFile::IsWorkbook(path)) {
        ReadWorkbook(path, mode);
        return;
    }
    QStringList refused;
    std::optional<QString> seeming;
    QStringList longLines;
    // The callbacks show the reader's progress in the label and collect three things: rows refused
    // for their names, a separator the lines seem to use instead, and over-long lines as "line N:
    // start...".
    const Mailcore::RecipientReader reader(
        [this](const QString& text) { SetStatus(text); },
        [&refused](const QString& row) { refused << row; },
        [&seeming](const QString& found) { seeming = found; },
        [&longLines](qsizetype number, const QString& start) {
            longLines << QStringLiteral("line %1: %2...").arg(number).arg(start);
        });
    // Rows are added first, and the reports follow in this order: long lines, refused rows,
    // missing separator.
    lstAll_->AddRows(reader.ReadText(path, mode, separator));
    if (!longLines.isEmpty())
        Exclaim(u'\'' + path + QStringLiteral("' ") + Tip(QStringLiteral("LINE_TOO_LONG")) + u'\n' +
                longLines.join(u'\n'));
    TellRefused(path, refused);
    if (seeming)
        TellUnsplit(path, separator, *seeming);
    Rest();
}

void frmPubSelCts::TellUnsplit(const QString& path, const QString& separator,
                               const QString& seeming) {
    // For a wanted Tab and a seen comma the text ends "... {Tab}. ... ",".", and the second
    // sentence is left out when nothing was seen.
    QString text = u'\'' + path + QStringLiteral("' ") + Tip(QStringLiteral("SEP_NONE")) + u'\n' +
                   Tip(QStringLiteral("SEP_WANTED")) + u' ' + SeparatorName(separator) + u'.';
    if (!seeming.isEmpty())
        text += u' ' + Tip(QStringLiteral("SEP_SEEMS")) + u' ' + SeparatorName(seeming) + u'.';
    Exclaim(text);
}

void frmPubSelCts::TellRefused(const QString& path, const QStringList& refused) {
    if (refused.isEmpty())
        return;
    constexpr qsizetype Named = 10;
    // Only the first 10 refused rows are listed; with 25 rows the box names 10 and adds "(15
    // more)".
    QStringList lines = refused.first(std::min(refused.size(), Named));
    if (refused.size() > Named)
        lines << QStringLiteral("(%1 more)").arg(refused.size() - Named);
    Exclaim(u'\'' + path + QStringLiteral("' ") + Tip(QStringLiteral("NAME_REFUSED")) + u'\n' +
            lines.join(u'\n'));
}

// The reader program runs while the dialog goes on answering the user.
void frmPubSelCts::ReadWorkbook(const QString& path, const QString& columnMode) {
    // SayOpening writes its message into the label through SetStatus, and that text is kept in
    // readingText_ so Rest shows it again while the job runs.
    Mailcore::RecipientReader([this](const QString& text) { SetStatus(text); }).SayOpening(path);
    readingText_ = sttPrompt_->text();
    job_ = new Platform::WorkbookJob(path);
    // The lambda holds the job's own pointer, because WorkbookRead clears job_ before it uses the
    // job.
    connect(job_, &Platform::WorkbookJob::Finished, this,
            [this, job = job_.data(), columnMode](Platform::WorkbookJob::Outcome outcome) {
                WorkbookRead(*job, outcome, columnMode);
            });
    // Open and OK stay disabled until WorkbookRead, so neither a second read nor a merge can start
    // in the meantime.
    sbtOpen_->setEnabled(false);
    sbtOK_->setEnabled(false);
    setCursor(Qt::BusyCursor);
    job_->Start();
}

void frmPubSelCts::WorkbookRead(Platform::WorkbookJob& job, Platform::WorkbookJob::Outcome outcome,
                                const QString& columnMode) {
    // Clearing job_ first lets Rest show the resting text again, and Cancel and Esc close the
    // dialog again.
    job_ = nullptr;
    sbtOpen_->setEnabled(true);
    sbtOK_->setEnabled(true);
    unsetCursor();
    const QString path = job.Path();
    if (outcome == Platform::WorkbookJob::Outcome::Read) {
        const auto book = job.TakeBook();
        const Mailcore::RecipientReader reader([this](const QString& text) { SetStatus(text); });
        // ReadSheets calls AskSheets with the workbook's sheet names to decide which worksheets
        // are read.
        const Mailcore::WorkbookRows read = reader.ReadSheets(
            *book, columnMode, [&](const QStringList& names) { return AskSheets(path, names); });
        lstAll_->AddRows(read.rows);
        if (!read.unreadable.isEmpty())
            Exclaim(QStringLiteral("'%1': these worksheets cannot be read and were left out: '%2'.")
                        .arg(path, read.unreadable.join(QStringLiteral("', '"))));
    } else if (outcome != Platform::WorkbookJob::Outcome::Cancelled) {
        Exclaim(job.FailureText(outcome));
    }
    Rest();
    // Emitted for every outcome, after the label is reset.
    Q_EMIT ReadingEnded();
}

void frmPubSelCts::reject() {
    if (job_) {
        // The dialog stays open; only the read is asked to stop.
        job_->Cancel();
        return;
    }
    FlatDialog::reject();
}

frmPubSelCts::~frmPubSelCts() {
    if (job_) {
        // Disconnecting first keeps Finished from calling WorkbookRead on a dialog that is being
        // destroyed.
        job_->disconnect(this);
        job_->Cancel();
    }
}

SheetChoice frmPubSelCts::AskSheets(const QString& path, const QStringList& names) {
    // Yes opens the worksheet chooser, No reads every worksheet, and Cancel returns an empty
    // choice.
    const auto answer =
        MessageBoxSeam::Show(MessageBoxSeam::Style::YesNoCancel, QString::fromLatin1(AppTitle),
                             Tip(QStringLiteral("PROMPT_SHEETS_SEL")));
    if (answer == MessageBoxSeam::Answer::Cancel)
        return {};
    if (answer == MessageBoxSeam::Answer::No)
        return {SheetChoice::Kind::All, {}};
    // Raised before the chooser opens, so the workbook can be on show while its sheets are picked.
    Q_EMIT WorkbookOpenRequested(path);
    frmPubSelSheets chooser(this, names);
    OpenHelpInBrowser(chooser);
    // Either way, the choice is read only after the chooser has closed.
    if (showSheets_)
        showSheets_(chooser);
    else
        chooser.exec();
    // A chooser closed without OK has no chosen sheets, and that counts as Cancel.
    if (chooser.Chosen().isEmpty())
        return {};
    return {SheetChoice::Kind::Chosen, chooser.Chosen()};
}

void frmPubSelCts::MoveSelectedRecipients(const QString& kind) {
    // With no candidates at all the NEED_RECIP_S tip is shown; a filled list with nothing selected
    // goes on with no rows.
    if (lstAll_->count() == 0) {
        Inform(QStringLiteral("NEED_RECIP_S"));
        return;
    }
    // Any kind other than T or C goes to BCC.
    SortedList* target = kind == u"T" ? lstTo_ : kind == u"C" ? lstCC_ : lstBCC_;
    target->AddNewRows(lstAll_->SelectedRows());
}

void frmPubSelCts::sbtDel_Click() {
    for (SortedList* target : {lstTo_, lstCC_, lstBCC_})
        target->RemoveSelected();
}

void frmPubSelCts::MergeList(const SortedList* list, int box) {
    QString text = main_.RecipientText(box);
    QSet<QString> held;
    Mailcore::RecipientEntry::Entries(text, [&held](QStringView entry) {
        held.insert(MergeKey(entry));
        return true;
    });
    const QStringList rows = list->Rows();
    // A blank box is replaced by the first row rather than appended to, and while the rows taken
    // are blank, the next row replaces them in turn.
    bool blank = text.trimmed().isEmpty();
    for (const QString& row : rows) {
        const QString key = MergeKey(row);
        if (blank) {
            text = row;
            blank = row.trimmed().isEmpty();
            held.insert(key);
            continue;
        }
        if (held.contains(key))
            continue;
        // Two appends: a builder expression would reserve the exact size at every row.
        text.append(QStringLiteral(", "));
        text.append(row);
        held.insert(key);
    }
    // The main window is told only when the text changed.
    if (text != main_.RecipientText(box))
        main_.SetRecipientText(box, text);
}

void frmPubSelCts::MergeRecipientsIntoMessage() {
    // No merge while a workbook is read; OK is disabled then, but Return and Enter still reach
    // here through OnKey.
    if (job_)
        return;
    // Boxes 0, 1 and 2 are To, CC and BCC, as in the save dialog's RecipientText.
    MergeList(lstTo_, 0);
    MergeList(lstCC_, 1);
    MergeList(lstBCC_, 2);
    Rest();
    accept();
}

void frmPubSelCts::OnKey(QKeyEvent* event) {
    // Keys are matched without looking at modifiers, and each letter does what the button with
    // that mnemonic does.
    switch (event->key()) {
    case Qt::Key_O:
        ReadRecipientsFile();
        break;
    case Qt::Key_L:
        lstAll_->clear();
        break;
    case Qt::Key_A:
        lstAll_->selectAll();
        break;
    case Qt::Key_D:
        sbtDel_Click();
        break;
    case Qt::Key_T:
        MoveSelectedRecipients(QStringLiteral("T"));
        break;
    case Qt::Key_C:
        MoveSelectedRecipients(QStringLiteral("C"));
        break;
    case Qt::Key_B:
        MoveSelectedRecipients(QStringLiteral("B"));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        MergeRecipientsIntoMessage();
        break;
    case Qt::Key_Escape:
        // Esc goes through reject, so during a workbook read it stops the read instead of closing
        // the dialog.
        reject();
        break;
    case Qt::Key_F1:
        RequestHelp(QString::fromLatin1(HelpPage));
        break;
    default:
        break;
    }
}

bool frmPubSelCts::eventFilter(QObject* watched, QEvent* event) {
    auto* target = qobject_cast<SortedList*>(watched);
    // Delete removes the selected rows of To, CC or BCC; the candidate list ignores it.
    if (target && target != lstAll_ && event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
        target->RemoveSelected();
    // Entering a button or list shows its tooltip in the label; moving over the dialog itself or
    // over the label brings back the resting or reading text.
    if (event->type() == QEvent::Enter && watched != this && watched != sttPrompt_ &&
        (qobject_cast<QPushButton*>(watched) || target))
        SetStatus(static_cast<QWidget*>(watched)->toolTip());
    if (event->type() == QEvent::MouseMove && (watched == this || watched == sttPrompt_))
        Rest();
    // No event is consumed here; every one goes on to FlatDialog.
    return FlatDialog::eventFilter(watched, event);
}

} // namespace Tavrel
