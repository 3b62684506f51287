/*
 * Maintains the input prompt file, one recipient per line, shown in a SortedList seeded from the
 * main window's prompts. An empty list shows the NO_PROMPT tip as a single placeholder row, which
 * Edit and Delete refuse and Add removes. Each change writes the file first and touches the list
 * only after it succeeds; a failed write reloads the list from the file.
 */
#include "app/recipients/frmPubPrompt.h"

#include "app/DialogKeys.h"
#include "app/MainWindowServices.h"
#include "app/recipients/SortedList.h"
#include "foundation/TxtFile.h"
#include "mailcore/data/AddressCheck.h"
#include "mailcore/data/InputPrompts.h"
#include "platform/ui/InputBoxSeam.h"

#include <QLabel>
#include <QPushButton>

namespace Tavrel {

namespace {

// The answer is trimmed, so a blank answer comes back empty and the callers treat it as cancel.
QString Ask(const QString& key, const QString& answer) {
    return Platform::InputBoxSeam::Ask(FlatDialog::Tip(key),
                                       QString::fromLatin1(FlatDialog::AppTitle), answer)
        .trimmed();
}

} // namespace

frmPubPrompt::frmPubPrompt(MainWindowServices& main, QString promptsFile)
    : ListManager(main.Window(), QStringLiteral("frmPubPrompt"),
                  QStringLiteral("Input Prompt Manager"), HelpPage),
      file_(std::move(promptsFile)) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    label->setText(
        QStringLiteral("Though ") + QLatin1String(AppTitle) +
        QStringLiteral(
            " saves all the inputted recipients to the input prompt list when save/send emails "
            "automatically, but for the following purposes, you may need to maintain the input "
            "prompt list:\na. delete the invalid/needless email addresses.\nb. the email address "
            "of your contacts was changed.\nc. need to add recipients manually."));
    label->setGeometry(FromTwips(90, 90, 5250, 1560));
    lstRecips_ = new SortedList(this);
    lstRecips_->setObjectName(QStringLiteral("lstRecips"));
    lstRecips_->setGeometry(FromTwips(90, 1740, 5250, 4860));
    const int top = 6690;
    sbtHelp_->setGeometry(FromTwips(90, top, 780, 360));
    sbtAdd_->setGeometry(FromTwips(1440, top, 780, 360));
    sbtEdit_->setGeometry(FromTwips(2220, top, 780, 360));
    sbtDel_->setGeometry(FromTwips(3000, top, 780, 360));
    sbtFind_ = AddButton(QStringLiteral("sbtFind"), QStringLiteral("Find..."),
                         FromTwips(3780, top, 780, 360));
    sbtClose_->setGeometry(FromTwips(4560, top, 780, 360));
    connect(sbtFind_, &QPushButton::clicked, this, &frmPubPrompt::FindPromptRecipients);
    keys_->Add(Qt::Key_F3, Qt::NoModifier, [this] { sbtFind_->click(); });
    EditOnDoubleClick(lstRecips_);
    FocusOrder(lstRecips_, {sbtHelp_, sbtAdd_, sbtEdit_, sbtDel_, sbtFind_, sbtClose_});
    FitTo(sbtClose_, sbtClose_);
    ApplyTips();

    // Filled from the main window's copy, not from the file.
    QStringList entries;
    for (const QString& prompt : main.psPrompts()) {
        if (!prompt.trimmed().isEmpty())
            entries << prompt;
    }
    // An empty prompt list gets the placeholder row instead.
    if (entries.isEmpty())
        entries << Tip(QStringLiteral("NO_PROMPT"));
    lstRecips_->AddRows(entries);
    lstRecips_->setCurrentRow(0);
}

bool frmPubPrompt::ShowsPlaceholder() const {
    // Recognised by its text in row 0; the placeholder is only ever added to an otherwise empty
    // list.
    return lstRecips_->count() > 0 &&
           lstRecips_->item(0)->text() == Tip(QStringLiteral("NO_PROMPT"));
}

QString frmPubPrompt::AskEntry(QString answer) const {
    for (;;) {
        answer = Ask(QStringLiteral("INPUT_RECIP"), answer);
        // Loops until the answer is empty or passes the address check; a bad address shows the tip
        // and asks again with the bad answer prefilled.
        if (answer.isEmpty() || Mailcore::AddressCheck::CheckAddr(answer))
            return answer;
        Inform(QStringLiteral("INPUT_RECIP"));
    }
}

bool frmPubPrompt::Holds(const QString& entry) const {
    // Compared trimmed and lower-cased, so " Ann@x " matches "ann@x".
    const QString wanted = entry.trimmed().toLower();
    for (int i = 0; i < lstRecips_->count(); ++i) {
        if (lstRecips_->item(i)->text().trimmed().toLower() == wanted)
            return true;
    }
    return false;
}

void frmPubPrompt::AddPromptRecipient() {
    const QString answer = AskEntry(lastAnswer_);
    if (answer.isEmpty())
        return;
    // Remembered even when it is refused as a duplicate, so the next Add starts from it.
    lastAnswer_ = answer;
    if (Holds(answer)) {
        Inform(QStringLiteral("ITEM_EXIST"));
        return;
    }
    if (!Fundal::TxtFile().AppendLine(file_, answer))
        return WriteFailed();
    // The placeholder goes only after the file write has succeeded.
    if (ShowsPlaceholder())
        delete lstRecips_->takeItem(0);
    lstRecips_->AddRows({answer});
}

void frmPubPrompt::EditPromptRecipient() {
    if (ShowsPlaceholder()) {
        Inform(QStringLiteral("NO_RECI_EDIT"));
        return;
    }
    QListWidgetItem* current = lstRecips_->currentItem();
    if (!current)
        return;
    const QString old = current->text();
    const QString answer = AskEntry(old);
    // A cancelled answer, or one unchanged after trimming, does nothing.
    if (answer.isEmpty() || answer == old.trimmed())
        return;
    // The current row is checked too, so changing only the case, as from a@x to A@x, counts as
    // already held.
    if (Holds(answer)) {
        Inform(QStringLiteral("ITEM EXIST"));
        return;
    }
    if (!Fundal::TxtFile().ModifyLine(file_, old, answer))
        return WriteFailed();
    // The old row is removed and the new text goes in through AddRows, so it lands at its sorted
    // place.
    delete lstRecips_->takeItem(lstRecips_->row(current));
    lstRecips_->AddRows({answer});
}

void frmPubPrompt::DeletePromptRecipients() {
    if (ShowsPlaceholder()) {
        Inform(QStringLiteral("NO_RECI_DEL"));
        return;
    }
    if (!AskYesNo(QStringLiteral("DEL_RECI_PROMPT")))
        return;
    const Fundal::TxtFile txt;
    // Each selected row is deleted from the file in turn; the first failure stops the loop and
    // WriteFailed reloads the list, so rows deleted before it disappear as well.
    for (const QString& row : lstRecips_->SelectedRows())
        if (!txt.DeleteLine(file_, row))
            return WriteFailed();
    lstRecips_->RemoveSelected();
    // When the last entry is removed, the placeholder row comes back.
    if (lstRecips_->count() == 0)
        lstRecips_->AddRows({Tip(QStringLiteral("NO_PROMPT"))});
}

void frmPubPrompt::WriteFailed() {
    Exclaim(u'\'' + file_ + u"' " + Tip(QStringLiteral("SAVE_FAILED")));
    // The reload reads the file itself, not the main window's copy.
    QStringList entries = Mailcore::InputPrompts(file_).ReadPrompts();
    if (entries.isEmpty())
        entries << Tip(QStringLiteral("NO_PROMPT"));
    lstRecips_->clear();
    lstRecips_->AddRows(entries);
    lstRecips_->setCurrentRow(0);
}

void frmPubPrompt::FindPromptRecipients() {
    // A case-insensitive substring search: every matching row is selected and all others lose
    // their selection, while cancelling leaves the selection as it was.
    const QString answer = Ask(QStringLiteral("FIND_RECI"), QString()).toLower();
    if (answer.isEmpty())
        return;
    lstRecips_->clearSelection();
    for (int i = 0; i < lstRecips_->count(); ++i) {
        QListWidgetItem* row = lstRecips_->item(i);
        if (row->text().toLower().contains(answer))
            row->setSelected(true);
    }
}

} // namespace Tavrel
