// The options dialog's record tabs: proxies, SMTP accounts and custom senders.
#include "app/settings/ListAgreement.h"
#include "app/settings/ListRows.h"
#include "app/settings/MessageKeys.h"
#include "app/settings/RecordWrites.h"
#include "app/settings/frmPubOptions.h"
#include "app/settings/frmPubProxy.h"
#include "app/settings/frmPubSMTP.h"
#include "app/settings/frmPubSender.h"
#include "foundation/APIFuns.h"
#include "foundation/TxtFile.h"
#include "mailcore/data/CustomSender.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/RecordFiles.h"
#include "mailcore/data/UserSettings.h"
#include "mailcore/services/MacroStore.h"
#include "mailcore/widgets/ListApplier.h"
#include "mailcore/widgets/RecordListLoader.h"
#include "platform/files/AtomicFile.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace Tavrel {

namespace {

using Style = MessageKeys::Style;

// These values are the indexes of lsv_. Functions here that branch on the list treat any value
// they do not name as Accounts.
enum List { Senders = 0, Signs = 1, Proxies = 2, Accounts = 3 };

const QChar TabChar = u'\t';

// The message keys one record list uses for edit/copy with no rows, the delete prompt, clearing an
// empty list and the clear prompt.
struct ListKeys {
    const char* edit;
    const char* copy;
    const char* remove;
    const char* clear;
    const char* clearPrompt;
};

// Signs and Accounts both fall to the SMTP keys; the signature tab uses its own keys in its own
// functions.
ListKeys KeysOf(int list) {
    switch (list) {
    case Senders:
        return {"NEED_SENDER_E", "NEED_SENDER_COPY", "DEL_SENDER_PROMPT", "NEED_SENDER_C",
                "CLEAR_SENDER"};
    case Proxies:
        return {"NEED_PROXY_E", "NEED_PROXY_COPY", "DEL_PROXY_PROMPT", "NEED_PROXY_C",
                "CLEAR_PROXY"};
    default:
        return {"NEED_SMTP_E", "NEED_SMTP_COPY", "DEL_SMTP_PROMPT", "NEED_SMTP_C", "CLEAR_SMTP"};
    }
}

// Any list other than Senders or Proxies gives the SMTP file.
QString FileOf(int list) {
    const auto& paths = Mailcore::DataFolders::Paths();
    return list == Senders   ? paths.psSendersFile
           : list == Proxies ? paths.psProxyFile
                             : paths.psSMTPFile;
}

// The three columns of a sender row; its RowLine is the text DeleteRows removes from the senders
// file.
Mailcore::CustomSender SenderOf(const QTreeWidgetItem* row) {
    return {row->text(0), row->text(1), row->text(2)};
}

// A null row writes an empty default. Senders store name and address, while proxies and accounts
// store the row's tag line. The result is whether the write succeeded.
bool WriteDefaultOf(int list, const QTreeWidgetItem* row) {
    if (list == Senders)
        return RecordWrites::WriteSenderDefault(row ? row->text(0) : QString(),
                                                row ? row->text(1) : QString());
    const QString line = Mailcore::ListApplier::Tag(row);
    return (list == Proxies ? RecordWrites::Proxies() : RecordWrites::Accounts())
        .WriteDefault(line);
}

// Builds the settings key from "Preset", the number and the key, e.g. Preset(1, "Domain") reads
// "Preset1Domain".
QString Preset(int preset, const char* key) {
    return Mailcore::UserSettings::Value(QStringLiteral("Preset") + QString::number(preset) +
                                         QLatin1String(key));
}

} // namespace

// Null on an empty list. With no current item the first row is used.
QTreeWidgetItem* frmPubOptions::CurrentRow(int list) const {
    QTreeWidget* l = lsv_[list];
    if (l->topLevelItemCount() == 0)
        return nullptr;
    return l->currentItem() ? l->currentItem() : l->topLevelItem(0);
}

// The list is chosen by the dialog's type, and any dialog that is not a sender or proxy dialog
// counts as Accounts. Every Saved signal runs Reconcile. When detailHook_ is set it runs instead
// of exec.
void frmPubOptions::OpenDetail(DetailDialog& dialog) {
    connect(&dialog, &DetailDialog::HelpRequested, this, &frmPubOptions::HelpRequested);
    const int list = qobject_cast<frmPubSender*>(&dialog)  ? Senders
                     : qobject_cast<frmPubProxy*>(&dialog) ? Proxies
                                                           : Accounts;
    connect(&dialog, &DetailDialog::Saved, this, [this, list] { Reconcile(list); });
    if (detailHook_)
        detailHook_(dialog);
    else
        dialog.exec();
}

// Does nothing when ListAgreement finds the list matching the stored records. Otherwise it rereads
// the default from the options file, reloads the list and shows a save failure. If the in-memory
// default already equals the stored one, the default write is not at fault, so the record file is
// named; otherwise the options file is.
void frmPubOptions::Reconcile(int list) {
    QTreeWidget* l = lsv_[list];
    const bool agree = list == Senders   ? ListAgreement::Senders(l)
                       : list == Signs   ? ListAgreement::Signatures(l)
                       : list == Proxies ? ListAgreement::Proxies(l)
                                         : ListAgreement::Accounts(l);
    if (agree)
        return;
    auto& options = Mailcore::Options::Shared();
    const auto read = [](const char* section, const char* key) {
        return Mailcore::Options::ReadKey(QLatin1String(section), QLatin1String(key));
    };
    const auto& paths = Mailcore::DataFolders::Paths();
    QString failed = paths.psOptionsFile;
    switch (list) {
    case Senders:
        if (options.pDefaultSender->DispName() == read("Sender", "Default.DispName") &&
            options.pDefaultSender->EmailAddr() == read("Sender", "Default.EmailAddr"))
            failed = paths.psSendersFile;
        options.pDefaultSender->DispName(read("Sender", "Default.DispName"));
        options.pDefaultSender->EmailAddr(read("Sender", "Default.EmailAddr"));
        Mailcore::RecordListLoader::LoadSenderList(1, l, nullptr, nullptr);
        break;
    case Signs:
        if (options.psSignOpt[0] == read("Signature", "Default"))
            failed = paths.psSignsFile;
        options.psSignOpt[0] = read("Signature", "Default");
        LoadSignatures();
        break;
    case Proxies:
        if (options.psProxyOpt[1] == read("Proxy Server", "Default"))
            failed = paths.psProxyFile;
        options.psProxyOpt[1] = read("Proxy Server", "Default");
        Mailcore::RecordListLoader::LoadProxyList(l);
        break;
    default:
        if (options.psSMTPOpt[0] == read("SMTP Account", "Default"))
            failed = paths.psSMTPFile;
        options.psSMTPOpt[0] = read("SMTP Account", "Default");
        Mailcore::RecordListLoader::LoadSMTPAccountList(l, nullptr);
        break;
    }
    // The signature list is selected inside LoadSignatures, so it is skipped here.
    if (list != Signs)
        ListRows::SelectOnly(l, l->topLevelItem(0));
    MessageKeys::ShowAbout(Style::Exclamation, failed, QStringLiteral("SAVE_FAILED"));
}

// Asks only when the list has rows. Rows are walked from the last, because deleting one shifts
// those after it: with rows 0 to 3 and rows 1 and 3 selected, row 3 goes first and row 1 keeps its
// index.
void frmPubOptions::DeleteRows(int list) {
    QTreeWidget* l = lsv_[list];
    const int n = l->topLevelItemCount();
    if (n > 0 && !MessageKeys::AskYes(QLatin1String(KeysOf(list).remove)))
        return;
    for (int i = n - 1; i >= 0; --i) {
        QTreeWidgetItem* row = l->topLevelItem(i);
        if (!row->isSelected())
            continue;
        if (list == Senders)
            Fundal::TxtFile().DeleteLine(FileOf(list), SenderOf(row).RowLine());
        else if (list == Proxies)
            Mailcore::RecordFiles::SaveProxy(QStringLiteral("D"), Mailcore::ListApplier::Tag(row));
        else
            Mailcore::RecordFiles::SaveSMTPAccount(QStringLiteral("D"),
                                                   Mailcore::ListApplier::Tag(row));
        delete row;
    }
    // If the list is now empty, or no bold default row is left because the default was deleted,
    // the first row (or nothing) becomes the default and is written.
    QTreeWidgetItem* first = l->topLevelItem(0);
    ListRows::SelectOnly(l, first);
    if (!first || !ListRows::BoldRow(l)) {
        ListRows::MakeDefault(l, first);
        WriteDefaultOf(list, first);
    }
    // The per-row file writes above are not checked; Reconcile compares the list with the files
    // afterwards and reports any mismatch.
    Reconcile(list);
}

// Shows a message for an empty list, and clears only after a Yes.
void frmPubOptions::ClearRecords(int list) {
    QTreeWidget* l = lsv_[list];
    if (l->topLevelItemCount() == 0) {
        MessageKeys::Show(Style::Information, QLatin1String(KeysOf(list).clear));
        return;
    }
    if (!MessageKeys::AskYes(QLatin1String(KeysOf(list).clearPrompt)))
        return;
    // No default first, so a failed write never leaves a default naming a record that is gone.
    if (!WriteDefaultOf(list, nullptr)) {
        MessageKeys::ShowAbout(Style::Exclamation, Mailcore::DataFolders::Paths().psOptionsFile,
                               QStringLiteral("SAVE_FAILED"));
        return;
    }
    // The empty file replaces the old one in one step; the records never vanish half-way.
    if (Platform::AtomicFile::Replace(FileOf(list), {}))
        l->clear();
    Reconcile(list);
}

// Does nothing with no rows or when the row is already the bold default. A new default account is
// also written into the stored macros.
void frmPubOptions::MakeDefault(int list) {
    QTreeWidgetItem* row = CurrentRow(list);
    if (!row || ListRows::IsBold(row))
        return;
    ListRows::MakeDefault(lsv_[list], row);
    WriteDefaultOf(list, row);
    if (list == Accounts)
        Mailcore::MacroStore(Mailcore::DataFolders::Paths().psMacrosFile)
            .UpdateMyMacros(Mailcore::ListApplier::Tag(row));
    Reconcile(list);
}

// 0 opens the add menu at the button's lower right corner, 1 edits, 2 copies, 3 deletes, 4 clears
// and 5 makes the default. Copy fills the dialog like edit but uses the add caption. The edit
// caption appends field 7 of the tab-split line, which is empty when the line has fewer fields.
void frmPubOptions::sbtSMTP_Click(int index) {
    const int n = lsv_[Accounts]->topLevelItemCount();
    switch (index) {
    case 0: {
        QPushButton* add = sbtSMTP_[0];
        mena_->popup(add->mapToGlobal(QPoint(add->width(), add->height())));
        break;
    }
    case 1:
    case 2: {
        if (n < 1) {
            MessageKeys::Show(
                Style::Information,
                QLatin1String(index == 1 ? KeysOf(Accounts).edit : KeysOf(Accounts).copy));
            break;
        }
        QTreeWidgetItem* row = CurrentRow(Accounts);
        ListRows::SelectOnly(lsv_[Accounts], row);
        const QString line = Mailcore::ListApplier::Tag(row);
        ShowAccountDialog(index == 1 ? QString::fromLatin1(frmPubSMTP::EditCaption) +
                                           line.split(TabChar).value(7)
                                     : QString::fromLatin1(frmPubSMTP::AddCaption),
                          line, true);
        break;
    }
    case 3:
        DeleteRows(Accounts);
        break;
    case 4:
        ClearRecords(Accounts);
        break;
    case 5:
        MakeDefault(Accounts);
        break;
    default:
        break;
    }
}

// The dialog is filled from the tagged line only when fill is set; menan_Click opens it empty.
void frmPubOptions::ShowAccountDialog(const QString& caption, const QString& line, bool fill) {
    frmPubSMTP dialog(lsv_[Accounts], this);
    dialog.setWindowTitle(caption);
    if (fill)
        dialog.Fill(line);
    OpenDetail(dialog);
}

void frmPubOptions::menan_Click() {
    ShowAccountDialog(QString::fromLatin1(frmPubSMTP::AddCaption), {}, false);
}

// Prefills an account from preset 1 with port 465, option 1 and cbx1 checked. The address boxes
// get "Your Account@" plus the preset domain.
void frmPubOptions::menag_Click() {
    frmPubSMTP dialog(lsv_[Accounts], this);
    dialog.setWindowTitle(QString::fromLatin1(frmPubSMTP::AddCaption));
    const QString placeholder = QStringLiteral("Your Account@") + Preset(1, "Domain");
    dialog.txt(0)->setText(Preset(1, "Server"));
    dialog.txt(1)->setText(QStringLiteral("465"));
    dialog.opt(1)->setChecked(true);
    dialog.cbx1()->setChecked(true);
    dialog.txt(2)->setText(placeholder);
    dialog.txt(4)->setText(QStringLiteral("Your Name"));
    dialog.txt(5)->setText(placeholder);
    dialog.txt(6)->setText(QStringLiteral("Your Name"));
    dialog.txt(7)->setText(placeholder);
    OpenDetail(dialog);
}

// The same prefill as menag_Click but from preset 2, with port 25 and option 2.
void frmPubOptions::menah_Click() {
    frmPubSMTP dialog(lsv_[Accounts], this);
    dialog.setWindowTitle(QString::fromLatin1(frmPubSMTP::AddCaption));
    const QString placeholder = QStringLiteral("Your Account@") + Preset(2, "Domain");
    dialog.txt(0)->setText(Preset(2, "Server"));
    dialog.txt(1)->setText(QStringLiteral("25"));
    dialog.opt(2)->setChecked(true);
    dialog.cbx1()->setChecked(true);
    dialog.txt(2)->setText(placeholder);
    dialog.txt(4)->setText(QStringLiteral("Your Name"));
    dialog.txt(5)->setText(placeholder);
    dialog.txt(6)->setText(QStringLiteral("Your Name"));
    dialog.txt(7)->setText(placeholder);
    OpenDetail(dialog);
}

// Here 5 is copy and 1 edit; 2 to 4 delete, clear and make the default. The edit caption joins
// fields 1 and 2 of the tab-split line with a colon.
void frmPubOptions::sbtProxy_Click(int index) {
    const int n = lsv_[Proxies]->topLevelItemCount();
    switch (index) {
    case 0: {
        frmPubProxy dialog(lsv_[Proxies], this);
        dialog.setWindowTitle(QString::fromLatin1(frmPubProxy::AddCaption));
        OpenDetail(dialog);
        break;
    }
    case 1:
    case 5: {
        if (n == 0) {
            MessageKeys::Show(Style::Information, QLatin1String(index == 1 ? KeysOf(Proxies).edit
                                                                           : KeysOf(Proxies).copy));
            break;
        }
        QTreeWidgetItem* row = CurrentRow(Proxies);
        ListRows::SelectOnly(lsv_[Proxies], row);
        const QString line = Mailcore::ListApplier::Tag(row);
        const QStringList f = line.split(TabChar);
        frmPubProxy dialog(lsv_[Proxies], this);
        dialog.setWindowTitle(index == 1 ? QString::fromLatin1(frmPubProxy::EditCaption) +
                                               f.value(1) + u':' + f.value(2)
                                         : QString::fromLatin1(frmPubProxy::AddCaption));
        dialog.Fill(line);
        OpenDetail(dialog);
        break;
    }
    case 2:
        DeleteRows(Proxies);
        break;
    case 3:
        ClearRecords(Proxies);
        break;
    case 4:
        MakeDefault(Proxies);
        break;
    default:
        break;
    }
}

// The edit caption is "name <address>", or "<address>" alone when the name is empty.
void frmPubOptions::sbtSender_Click(int index) {
    const int n = lsv_[Senders]->topLevelItemCount();
    switch (index) {
    case 0: {
        frmPubSender dialog(lsv_[Senders], this);
        dialog.setWindowTitle(QString::fromLatin1(frmPubSender::AddCaption));
        OpenDetail(dialog);
        break;
    }
    case 1:
    case 2: {
        if (n == 0) {
            MessageKeys::Show(Style::Information, QLatin1String(index == 1 ? KeysOf(Senders).edit
                                                                           : KeysOf(Senders).copy));
            break;
        }
        QTreeWidgetItem* row = CurrentRow(Senders);
        ListRows::SelectOnly(lsv_[Senders], row);
        frmPubSender dialog(lsv_[Senders], this);
        const QString name = row->text(0);
        dialog.setWindowTitle(index == 1 ? QString::fromLatin1(frmPubSender::EditCaption) +
                                               (name.isEmpty() ? QString() : name + u' ') + u'<' +
                                               row->text(1) + u'>'
                                         : QString::fromLatin1(frmPubSender::AddCaption));
        dialog.Fill(SenderOf(row));
        OpenDetail(dialog);
        break;
    }
    case 3:
        DeleteRows(Senders);
        break;
    case 4:
        ClearRecords(Senders);
        break;
    case 5:
        MakeDefault(Senders);
        break;
    default:
        break;
    }
}

} // namespace Tavrel
