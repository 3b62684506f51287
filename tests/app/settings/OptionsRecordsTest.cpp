/*
 * Drives the four record tabs of frmPubOptions (accounts, proxies, senders, signatures) through
 * add, edit, delete, clear and set-default from one table of cases, and checks that four views of
 * the records agree afterwards. For each case Seed writes numbered records r0, r1, ... and a
 * default in the options file, the fixture opens a fresh dialog and selects the case's rows, and
 * Run clicks the tab's button. When that button opens a detail dialog, detailStep fills it and
 * saves it. Look then reads back the record file's ids, the options-file key, the loaded Options
 * slot and the list's bold row. One expected default is checked against all of them.
 */
#include "SettingsHome.h"

#include "../../foundation/FileSizeLimit.h"
#include "../support/FakeMainWindow.h"
#include "app/settings/ListRows.h"
#include "app/settings/frmPubOptions.h"
#include "app/settings/frmPubProxy.h"
#include "app/settings/frmPubSMTP.h"
#include "app/settings/frmPubSender.h"
#include "foundation/APIFuns.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/PasswordField.h"
#include "mailcore/widgets/ListApplier.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace Tavrel;

namespace {

// Picks the record file, the options key and the list a case works on.
enum class Kind { Account, Proxy, Sender, Signature };
// The ordinal of an Action indexes the button tables in Run, so this order must match them.
enum class Action { Add, Edit, Delete, Clear, Default };

const auto& Paths() {
    return Mailcore::DataFolders::Paths();
}

// Index of the kind's list for frmPubOptions::lsv: Sender 0, Signature 1, Proxy 2, Account 3. The
// signature code elsewhere uses 1 directly.
int ListOf(Kind kind) {
    return kind == Kind::Sender ? 0 : kind == Kind::Signature ? 1 : kind == Kind::Proxy ? 2 : 3;
}

QString AccountLine(const QString& id) {
    return QStringList{id + QStringLiteral(".example"),
                       QStringLiteral("25"),
                       QStringLiteral("N"),
                       QStringLiteral("N"),
                       QString(),
                       QString(),
                       id,
                       id + QStringLiteral("@x.example"),
                       id,
                       id + QStringLiteral("@x.example"),
                       QStringLiteral("/SAEND")}
        .join(u'\t');
}

// A proxy record whose host, field 1, is the id, on port 1080.
QString ProxyLine(const QString& id) {
    return QStringLiteral("Socks5\t") + id + QStringLiteral("\t1080\tN\t\t\t/PSEND");
}

QString SenderLine(const QString& id) {
    return id + u'\t' + id + QStringLiteral("@x.example\tnote");
}

// The id a record line stands for: the account's display name, the proxy's host, the
// sender's name, the signature's name.
QString IdOf(Kind kind, const QString& line) {
    // value() returns an empty string for a missing field, so an empty line yields an empty id.
    const QStringList f = line.split(u'\t');
    switch (kind) {
    case Kind::Account:
        return f.value(6);
    case Kind::Proxy:
        return f.value(1);
    default:
        return f.value(0);
    }
}

// Writes records r0 ... r(n-1), the one at index byDefault as the default.
void Seed(Kind kind, int n, int byDefault) {
    QByteArray content;
    // A byDefault of -1 matches no index, so defaultLine stays empty and an empty default is
    // written below.
    QString defaultLine;
    for (int i = 0; i < n; ++i) {
        const QString id = QStringLiteral("r") + QString::number(i);
        // A signature record is only its name and a tab; its text goes to the separate
        // sign_<id>.dll file written a few lines down.
        const QString line = kind == Kind::Account  ? AccountLine(id)
                             : kind == Kind::Proxy  ? ProxyLine(id)
                             : kind == Kind::Sender ? SenderLine(id)
                                                    : id + u'\t';
        // Records end with CRLF, the form the dialog's files use.
        content += line.toUtf8() + "\r\n";
        if (kind == Kind::Signature)
            SettingsHome::Write(Paths().psSignsPath + QStringLiteral("/sign_") + id +
                                    QStringLiteral(".dll"),
                                "text of " + id.toUtf8());
        if (i == byDefault)
            defaultLine = line;
    }
    const QString file = kind == Kind::Account  ? Paths().psSMTPFile
                         : kind == Kind::Proxy  ? Paths().psProxyFile
                         : kind == Kind::Sender ? Paths().psSendersFile
                                                : Paths().psSignsFile;
    SettingsHome::Write(file, content);
    const Fundal::APIFuns api;
    const QString options = Paths().psOptionsFile;
    // Each kind stores its default differently. Accounts and proxies keep the whole record line,
    // senders keep the name and the address under two keys, and signatures keep just the name.
    switch (kind) {
    case Kind::Account:
        api.WriteIni(options, QStringLiteral("SMTP Account"), QStringLiteral("Default"),
                     defaultLine);
        break;
    case Kind::Proxy:
        api.WriteIni(options, QStringLiteral("Proxy Server"), QStringLiteral("Default"),
                     defaultLine);
        break;
    case Kind::Sender:
        api.WriteIni(options, QStringLiteral("Sender"), QStringLiteral("Default.DispName"),
                     IdOf(kind, defaultLine));
        api.WriteIni(options, QStringLiteral("Sender"), QStringLiteral("Default.EmailAddr"),
                     defaultLine.isEmpty() ? QString() : IdOf(kind, defaultLine) + "@x.example");
        break;
    case Kind::Signature:
        api.WriteIni(options, QStringLiteral("Signature"), QStringLiteral("Default"),
                     IdOf(kind, defaultLine));
        break;
    }
    // Reloads the shared Options from the files just written, so the dialog opened next starts
    // from them.
    Mailcore::Options::Shared().LoadOptions();
}

// The views of one tab's records that each case compares. These are the record file's ids, the
// default named by the options file, the default held by the loaded Options, the bold row and the
// list's row ids.
struct Stored {
    QStringList ids; // of the file's records, sorted
    QString fileDefault;
    QString slotDefault;
    QString boldRow;
    QStringList rows; // ids of the list's rows, sorted
};

Stored Look(Kind kind, const frmPubOptions& dialog) {
    Stored s;
    const auto& options = Mailcore::Options::Shared();
    const QString file = kind == Kind::Account  ? Paths().psSMTPFile
                         : kind == Kind::Proxy  ? Paths().psProxyFile
                         : kind == Kind::Sender ? Paths().psSendersFile
                                                : Paths().psSignsFile;
    for (const QString& line : SettingsHome::Lines(file))
        s.ids << IdOf(kind, line);
    switch (kind) {
    case Kind::Account:
        // Account and proxy defaults are whole record lines, so the id is cut out of them with
        // IdOf.
        s.fileDefault = IdOf(kind, SettingsHome::OptionKey("SMTP Account", "Default"));
        s.slotDefault = IdOf(kind, options.psSMTPOpt[0]);
        break;
    case Kind::Proxy:
        s.fileDefault = IdOf(kind, SettingsHome::OptionKey("Proxy Server", "Default"));
        s.slotDefault = IdOf(kind, options.psProxyOpt[1]);
        break;
    case Kind::Sender:
        s.fileDefault = SettingsHome::OptionKey("Sender", "Default.DispName") + u'/' +
                        SettingsHome::OptionKey("Sender", "Default.EmailAddr");
        s.slotDefault =
            options.pDefaultSender->DispName() + u'/' + options.pDefaultSender->EmailAddr();
        break;
    case Kind::Signature:
        s.fileDefault = SettingsHome::OptionKey("Signature", "Default");
        s.slotDefault = options.psSignOpt[0];
        break;
    }
    const QTreeWidget* list = dialog.lsv(ListOf(kind));
    for (const QTreeWidgetItem* row : ListRows::All(list)) {
        // An account row's own text is not the id, so the full record kept as the row's tag is
        // parsed instead.
        const QString id =
            kind == Kind::Account ? IdOf(kind, Mailcore::ListApplier::Tag(row)) : row->text(0);
        s.rows << id;
        // For a sender the bold row is joined with column 1 so that it reads like the defaults; if
        // several rows were bold, the last one would win.
        if (ListRows::IsBold(row))
            s.boldRow = kind == Kind::Sender ? id + u'/' + row->text(1) : id;
    }
    // Sorted so that a case's expectation need not follow the file's or the list's order.
    s.ids.sort();
    s.rows.sort();
    return s;
}

QString SenderDefault(const char* id) {
    return *id ? QString::fromLatin1(id) + QStringLiteral("/") + QString::fromLatin1(id) +
                     QStringLiteral("@x.example")
               : QStringLiteral("/");
}

} // namespace

// Fixture that owns the fake main window, the dialog under test and the step that answers detail
// dialogs.
class OptionsRecords : public SettingsHome {
protected:
    // Opens a new dialog on the seeded files. The hook forwards to detailStep through this, so
    // each case can set or clear its step without reopening; with no step set, the hook does
    // nothing with the detail dialog.
    void Open() {
        dialog = std::make_unique<frmPubOptions>(main);
        dialog->SetDetailHook([this](DetailDialog& detail) {
            if (detailStep)
                detailStep(detail);
        });
    }

    // Runs a tab button the way a click does.
    void Run(Kind kind, Action action) {
        // Button index for each Action in enum order. For instance Delete, ordinal 2, is button 2
        // on the proxy and signature tabs but button 3 on the account and sender tabs.
        static const int proxy[] = {0, 1, 2, 3, 4};
        static const int smtp[] = {0, 1, 3, 4, 5};
        static const int sender[] = {0, 1, 3, 4, 5};
        static const int sign[] = {0, 1, 2, 3, 4};
        const int i = static_cast<int>(action);
        switch (kind) {
        case Kind::Account:
            // Adding an account goes through menan_Click instead of a tab button, so smtp[0] is
            // never used.
            if (action == Action::Add)
                dialog->menan_Click();
            else
                dialog->sbtSMTP_Click(smtp[i]);
            break;
        case Kind::Proxy:
            dialog->sbtProxy_Click(proxy[i]);
            break;
        case Kind::Sender:
            dialog->sbtSender_Click(sender[i]);
            break;
        case Kind::Signature:
            if (action == Action::Edit) {
                // Rename by label edit.
                QTreeWidget* list = dialog->lsv(1);
                dialog->sbtSign_Click(1);
                QTreeWidgetItem* row = list->currentItem();
                // Closes the row's persistent editor after button 1, then sets the row's text to
                // e, finishing the rename as a label edit would.
                list->closePersistentEditor(row, 0);
                row->setText(0, QStringLiteral("e"));
            } else {
                dialog->sbtSign_Click(sign[i]);
            }
            break;
        }
    }

    Testing::FakeMainWindow main;
    std::unique_ptr<frmPubOptions> dialog;
    // Set per case to fill and save a detail dialog, and cleared before the dialog whose hook
    // calls it is destroyed.
    std::function<void(DetailDialog&)> detailStep;
};

// After every action the file, the bold row, the loaded option and the options file key name
// the same records and the same default.
TEST_F(OptionsRecords, FileBoldRowSlotAndKeyStayEqual) {
    // One row of the table. A byDefault of -1 seeds no default and a byDefaultAfter of "" expects
    // none. answers are given to the message boxes in order, and boxes lists the texts the action
    // shows.
    struct Case {
        Kind kind;
        int seeded;
        int byDefault;
        QList<int> selected; // rows selected before the action; the first is current
        Action action;
        QList<Answer> answers;
        bool failWrites;
        QStringList ids; // records afterwards
        const char* byDefaultAfter;
        QStringList boxes;
    };
    const QString n = QStringLiteral("n");
    const QString e = QStringLiteral("e");
    const QString r0 = QStringLiteral("r0"), r1 = QStringLiteral("r1"), r2 = QStringLiteral("r2");
    // A failed save's box text is a quoted file name followed by this, so box texts are cut down
    // to it before comparing.
    const QString failed = QStringLiteral("SAVE_FAILED");
    // For example, the second case seeds r0 and r1 with r1 as the default and adds n with row 0
    // selected. It expects n, r0 and r1 afterwards, with r1 still the default and no box.
    const QList<Case> cases = {
        // Add: the first record becomes the default, a later one never does.
        {Kind::Account, 0, -1, {}, Action::Add, {}, false, {n}, "n", {}},
        {Kind::Account, 2, 1, {0}, Action::Add, {}, false, {n, r0, r1}, "r1", {}},
        {Kind::Proxy, 0, -1, {}, Action::Add, {}, false, {n}, "n", {}},
        {Kind::Proxy, 1, -1, {0}, Action::Add, {}, false, {n, r0}, "", {}},
        {Kind::Sender, 0, -1, {}, Action::Add, {}, false, {n}, "n", {}},
        {Kind::Signature, 0, -1, {}, Action::Add, {}, false, {"Signature #0"}, "Signature #0", {}},
        // Edit: the default moves with its record; another record leaves it.
        {Kind::Account, 2, 0, {0}, Action::Edit, {}, false, {e, r1}, "e", {}},
        {Kind::Account, 2, 0, {1}, Action::Edit, {}, false, {e, r0}, "r0", {}},
        {Kind::Proxy, 2, 1, {1}, Action::Edit, {}, false, {e, r0}, "e", {}},
        {Kind::Sender, 2, 0, {0}, Action::Edit, {}, false, {e, r1}, "e", {}},
        {Kind::Sender, 2, 0, {1}, Action::Edit, {}, false, {e, r0}, "r0", {}},
        {Kind::Signature, 2, 0, {0}, Action::Edit, {}, false, {e, r1}, "e", {}},
        // Delete: the default promotes the first row left; all gone leaves none; No keeps all;
        // none selected removes nothing.
        {Kind::Account, 3, 0, {0}, Action::Delete, {}, false, {r1, r2}, "r1", {"DEL_SMTP_PROMPT"}},
        {Kind::Account, 3, 0, {1, 2}, Action::Delete, {}, false, {r0}, "r0", {"DEL_SMTP_PROMPT"}},
        {Kind::Account, 2, 1, {0, 1}, Action::Delete, {}, false, {}, "", {"DEL_SMTP_PROMPT"}},
        {Kind::Account,
         2,
         1,
         {1},
         Action::Delete,
         {Answer::No},
         false,
         {r0, r1},
         "r1",
         {"DEL_SMTP_PROMPT"}},
        {Kind::Account, 2, -1, {}, Action::Delete, {}, false, {r0, r1}, "r0", {"DEL_SMTP_PROMPT"}},
        {Kind::Account, 0, -1, {}, Action::Delete, {}, false, {}, "", {}},
        {Kind::Proxy, 3, 2, {2}, Action::Delete, {}, false, {r0, r1}, "r0", {"DEL_PROXY_PROMPT"}},
        {Kind::Proxy, 1, 0, {0}, Action::Delete, {}, false, {}, "", {"DEL_PROXY_PROMPT"}},
        {Kind::Sender, 2, 0, {0}, Action::Delete, {}, false, {r1}, "r1", {"DEL_SENDER_PROMPT"}},
        {Kind::Sender, 2, 0, {0, 1}, Action::Delete, {}, false, {}, "", {"DEL_SENDER_PROMPT"}},
        {Kind::Signature,
         3,
         1,
         {1},
         Action::Delete,
         {},
         false,
         {r0, r2},
         "r0",
         {"DEL_SIGN_PROMPT"}},
        {Kind::Signature, 2, 0, {0, 1}, Action::Delete, {}, false, {}, "", {"DEL_SIGN_PROMPT"}},
        {Kind::Signature,
         2,
         0,
         {0},
         Action::Delete,
         {Answer::No},
         false,
         {r0, r1},
         "r0",
         {"DEL_SIGN_PROMPT"}},
        // Clear
        {Kind::Account, 2, 0, {0}, Action::Clear, {}, false, {}, "", {"CLEAR_SMTP"}},
        {Kind::Account,
         2,
         0,
         {0},
         Action::Clear,
         {Answer::No},
         false,
         {r0, r1},
         "r0",
         {"CLEAR_SMTP"}},
        {Kind::Proxy, 0, -1, {}, Action::Clear, {}, false, {}, "", {"NEED_PROXY_C"}},
        {Kind::Sender, 2, 1, {0}, Action::Clear, {}, false, {}, "", {"CLEAR_SENDER"}},
        {Kind::Signature, 2, 0, {0}, Action::Clear, {}, false, {}, "", {"CLEAR_SIGN"}},
        {Kind::Signature, 0, -1, {}, Action::Clear, {}, false, {}, "", {}},
        // Default: moves to the current row; on the bold row nothing happens.
        {Kind::Account, 2, 0, {1}, Action::Default, {}, false, {r0, r1}, "r1", {}},
        {Kind::Account, 2, 0, {0}, Action::Default, {}, false, {r0, r1}, "r0", {}},
        {Kind::Proxy, 2, -1, {1}, Action::Default, {}, false, {r0, r1}, "r1", {}},
        {Kind::Sender, 2, 1, {0}, Action::Default, {}, false, {r0, r1}, "r0", {}},
        {Kind::Signature, 2, 0, {1}, Action::Default, {}, false, {r0, r1}, "r1", {}},
        // A write that fails is reported and the list shows what the files hold.
        {Kind::Account, 1, 0, {0}, Action::Add, {}, true, {r0}, "r0", {failed}},
        {Kind::Account, 2, 0, {1}, Action::Default, {}, true, {r0, r1}, "r0", {failed}},
        {Kind::Proxy, 2, 0, {0}, Action::Edit, {}, true, {r0, r1}, "r0", {failed}},
        {Kind::Sender,
         2,
         0,
         {0},
         Action::Delete,
         {},
         true,
         {r0, r1},
         "r0",
         {"DEL_SENDER_PROMPT", failed}},
        {Kind::Signature, 0, -1, {}, Action::Add, {}, true, {}, "", {failed}},
        {Kind::Proxy, 2, 0, {0}, Action::Clear, {}, true, {r0, r1}, "r0", {"CLEAR_PROXY", failed}},
    };
    int number = 0;
    for (const Case& c : cases) {
        // Puts the case index, counted from 0, into every failure report.
        SCOPED_TRACE("case " + std::to_string(number++));
        // All cases share one test body, so each one gets fresh fixture state before seeding.
        TearDown();
        SetUp();
        Seed(c.kind, c.seeded, c.byDefault);
        Open();
        const int list = ListOf(c.kind);
        QTreeWidget* l = dialog->lsv(list);
        // Rows are selected one by one, and the current row is set with NoUpdate so that making it
        // current leaves the selection as built.
        l->clearSelection();
        for (int row : c.selected)
            l->topLevelItem(row)->setSelected(true);
        if (!c.selected.isEmpty())
            l->setCurrentItem(l->topLevelItem(c.selected.first()), 0,
                              QItemSelectionModel::NoUpdate);
        // A signature row is also clicked, as a user would do before pressing a button, so the
        // dialog shows that signature.
        if (c.kind == Kind::Signature && !c.selected.isEmpty())
            dialog->lsv_ItemClick(1, l->topLevelItem(c.selected.first()));
        // Fills the detail dialog with n for an add and e for an edit, the ids the cases expect,
        // and saves it. c is captured by reference, which holds because the step is cleared at the
        // end of the iteration.
        detailStep = [&c](DetailDialog& detail) {
            const QString id = c.action == Action::Add ? QStringLiteral("n") : QStringLiteral("e");
            if (auto* smtp = qobject_cast<frmPubSMTP*>(&detail)) {
                smtp->cbx1()->setChecked(false);
                smtp->txt(0)->setText(id + QStringLiteral(".example"));
                smtp->txt(4)->setText(id);
                smtp->txt(5)->setText(id + QStringLiteral("@x.example"));
            } else if (auto* proxy = qobject_cast<frmPubProxy*>(&detail)) {
                proxy->txt(0)->setText(id);
            } else if (auto* sender = qobject_cast<frmPubSender*>(&detail)) {
                sender->txtDisp()->setText(id);
                sender->txtEmail()->setText(id + QStringLiteral("@x.example"));
            }
            detail.SaveAndClose();
        };
        // The case's answers go to the boxes the action raises; the first TakeBoxes discards boxes
        // left from seeding and opening.
        answers = c.answers;
        TakeBoxes();
        {
            // Writes fail only while this zero limit exists, so the action's saves fail but Look
            // afterwards reads the files normally.
            std::unique_ptr<FileSizeLimit> full;
            if (c.failWrites)
                full = std::make_unique<FileSizeLimit>(0);
            Run(c.kind, c.action);
        }
        QStringList boxTexts;
        for (const QString& text : TakeBoxes())
            boxTexts << (text.endsWith(failed) ? failed : text);
        EXPECT_EQ(boxTexts, c.boxes);
        const Stored s = Look(c.kind, *dialog);
        QStringList ids = c.ids;
        ids.sort();
        EXPECT_EQ(s.ids, ids);
        EXPECT_EQ(s.rows, ids);
        // Senders are compared in name/address form. With no default that form is a lone slash,
        // yet no row is bold, so the bold row is expected to be empty then.
        const QString expected = c.kind == Kind::Sender ? SenderDefault(c.byDefaultAfter)
                                                        : QString::fromLatin1(c.byDefaultAfter);
        EXPECT_EQ(s.fileDefault, expected);
        EXPECT_EQ(s.slotDefault, expected);
        EXPECT_EQ(s.boldRow, c.kind == Kind::Sender && !*c.byDefaultAfter ? QString() : expected);
        if (c.action == Action::Clear && !c.failWrites)
            EXPECT_TRUE(QFileInfo::exists(c.kind == Kind::Signature ? Paths().psSignsFile
                                                                    : Paths().psSMTPFile));
        detailStep = nullptr;
        dialog.reset();
    }
}
