/*
 * Builds and runs the editor for one SMTP account. It has eight text boxes (server, port, user,
 * password, display name, email address, and the read-receipt name and address), three security
 * radio buttons and an authentication check box. Every box edit goes through txt_Change, which
 * guards the port and chains auto-fills: the user box fills display name and address through
 * AccountAutoFill, and those two are copied into the receipt pair. Fill loads a tab-separated
 * record, and SaveItem validates with CheckInput, builds an SMTPAccount in FromBoxes and hands its
 * line to StoreRecord. ResetForAdd restores the add-state defaults.
 */
#include "app/settings/frmPubSMTP.h"

#include "app/settings/AccountAutoFill.h"
#include "app/settings/ListRows.h"
#include "app/settings/MessageKeys.h"
#include "app/settings/PortRule.h"
#include "app/settings/RecordWrites.h"
#include "app/settings/TextBoxRules.h"
#include "foundation/ControlName.h"
#include "foundation/GenFuns.h"
#include "mailcore/data/RecordFiles.h"
#include "mailcore/data/SMTPAccount.h"
#include "smtp/Message.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace Tavrel {

namespace {

// Position of the password in the record line, the field Fill passes to FillPassword; it is handed
// to StoreRecord on save.
constexpr int PasswordField = 5;
// Column of the account list holding the email address, the only column the duplicate check
// compares.
constexpr int AddressColumn = 2;
const QString DefaultPort = QStringLiteral("25");

using Fundal::ControlName;

} // namespace

frmPubSMTP::frmPubSMTP(QTreeWidget* accounts, QWidget* parent)
    : DetailDialog(QString::fromLatin1(AddCaption), QStringLiteral("smtp-editor.htm"), parent),
      accounts_(accounts) {
    setObjectName(QStringLiteral("frmPubSMTP"));
    setWindowTitle(QStringLiteral("SMTP Account Detail"));
    for (int i = 0; i < 8; ++i)
        txt_[i] = ControlName::Named(new QLineEdit(this), "txt", i);
    txt_[3]->setEchoMode(QLineEdit::Password);
    const char* security[] = {"&None", "SS&L", "&TLS"};
    for (int i = 0; i < 3; ++i)
        opt_[i] =
            ControlName::Named(new QRadioButton(QString::fromLatin1(security[i]), this), "opt", i);
    cbx1_ = ControlName::Named(new QCheckBox(QStringLiteral("Aut&hentication Required"), this),
                               "cbx", 1);
    lbl7_ = ControlName::Named(new QLabel(QStringLiteral("&User"), this), "lbl", 7);
    lbl8_ = ControlName::Named(new QLabel(QStringLiteral("Pass&word"), this), "lbl", 8);
    lbl7_->setBuddy(txt_[2]);
    lbl8_->setBuddy(txt_[3]);

    auto* grid = new QGridLayout;
    // Makes a caption label bound to its box; these labels are not kept as members, unlike lbl7_
    // and lbl8_, which cbx1_Click enables and disables.
    auto label = [this](const char* caption, QWidget* buddy) {
        auto* l = new QLabel(QString::fromLatin1(caption), this);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label("&SMTP Server", txt_[0]), 0, 0);
    grid->addWidget(txt_[0], 0, 1);
    grid->addWidget(label("&Port", txt_[1]), 0, 2);
    grid->addWidget(txt_[1], 0, 3);
    auto* securityRow = new QHBoxLayout;
    securityRow->addWidget(new QLabel(QStringLiteral("Connection Security"), this));
    for (QRadioButton* option : opt_)
        securityRow->addWidget(option);
    grid->addLayout(securityRow, 1, 0, 1, 4);
    grid->addWidget(cbx1_, 2, 0, 1, 4);
    grid->addWidget(lbl7_, 3, 0);
    grid->addWidget(txt_[2], 3, 1);
    grid->addWidget(lbl8_, 3, 2);
    grid->addWidget(txt_[3], 3, 3);
    grid->addWidget(label("&Display Name", txt_[4]), 4, 0);
    grid->addWidget(txt_[4], 4, 1);
    grid->addWidget(label("&Email Address", txt_[5]), 4, 2);
    grid->addWidget(txt_[5], 4, 3);
    auto* receipt = new QGroupBox(QStringLiteral("Read Receipt Receiver"), this);
    auto* receiptGrid = new QGridLayout(receipt);
    receiptGrid->addWidget(label("D&isplay Name", txt_[6]), 0, 0);
    receiptGrid->addWidget(txt_[6], 0, 1);
    receiptGrid->addWidget(label("E&mail Address", txt_[7]), 0, 2);
    receiptGrid->addWidget(txt_[7], 0, 3);
    grid->addWidget(receipt, 5, 0, 1, 4);

    BuildFrame(grid, {txt_[0], txt_[1], opt_[0], opt_[1], opt_[2], cbx1_, txt_[2], txt_[3], txt_[4],
                      txt_[5], txt_[6], txt_[7]});
    for (QLineEdit* box : txt_)
        TextBoxRules::SelectAllOnFocus(box);

    // Defaults are set before any signal is connected, so they skip txt_Change. The check box
    // starts checked and widgets start enabled, so no cbx1_Click call is needed.
    txt_[1]->setText(DefaultPort);
    opt_[0]->setChecked(true);
    cbx1_->setChecked(true);
    for (int i = 0; i < 8; ++i)
        connect(txt_[i], &QLineEdit::textChanged, this, [this, i] { txt_Change(i); });
    connect(cbx1_, &QCheckBox::toggled, this, &frmPubSMTP::cbx1_Click);
    Fundal::GenFuns().SetTip(this);
}

// One handler serves all eight boxes and is told which one changed. Edits chain: typing a user
// sets boxes 4 and 5, whose own textChanged signals then copy them into 6 and 7. So one keystroke
// in the user box can rewrite four boxes. Boxes 0, 3, 6 and 7 trigger no action.
void frmPubSMTP::txt_Change(int index) {
    switch (index) {
    case 1:
        // A rejected port is replaced by the default, and that setText re-enters this case with
        // the default text.
        if (!PortRule::Accepts(txt_[1]->text())) {
            MessageKeys::Show(MessageKeys::Style::Information, QStringLiteral("PORT_LIMIT"));
            txt_[1]->setText(DefaultPort);
        }
        break;
    case 2: {
        // The display name and address are overwritten on every user edit, not only when they are
        // empty.
        const auto filled = AccountAutoFill::FromUser(txt_[2]->text(), txt_[0]->text());
        txt_[4]->setText(filled.DispName);
        txt_[5]->setText(filled.EmailAddr);
        break;
    }
    case 4:
        txt_[6]->setText(txt_[4]->text());
        break;
    case 5:
        txt_[7]->setText(txt_[5]->text());
        break;
    default:
        break;
    }
}

void frmPubSMTP::cbx1_Click() {
    const bool on = cbx1_->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{txt_[2], txt_[3], lbl7_, lbl8_})
        w->setEnabled(on);
}

void frmPubSMTP::Fill(const QString& line) {
    const QStringList f = line.split(u'\t');
    // value() returns an empty string past the end, so a short line leaves the later boxes empty
    // instead of failing.
    const auto field = [&f](int i) {
        return f.value(i);
    };
    txt_[0]->setText(field(0));
    txt_[1]->setText(field(1));
    // N selects None, S or Y selects SSL, and T selects TLS. Any other value leaves the current
    // radio choice unchanged, such as the None set by the constructor.
    const QString security = field(2);
    if (security == u"N")
        opt_[0]->setChecked(true);
    else if (security == u"S" || security == u"Y")
        opt_[1]->setChecked(true);
    else if (security == u"T")
        opt_[2]->setChecked(true);
    cbx1_->setChecked(field(3) == u"Y");
    // Setting the user triggers the auto-fill of boxes 4 to 7, so the lines below must stay after
    // it: the record's own name, address and receipt fields then overwrite the generated ones.
    // Setting box 6 after 4 and box 7 after 5 keeps the stored receipt fields rather than the
    // copies.
    txt_[2]->setText(field(4));
    FillPassword(txt_[3], field(5));
    txt_[4]->setText(field(6));
    txt_[5]->setText(field(7));
    txt_[6]->setText(field(8));
    txt_[7]->setText(field(9));
}

bool frmPubSMTP::Fail(const QString& key, int box, bool selectAll) {
    MessageKeys::Show(MessageKeys::Style::Information, key);
    txt_[box]->setFocus();
    if (selectAll)
        txt_[box]->selectAll();
    return false;
}

// Checks stop at the first failure, in this order: server; port; user when authentication is on;
// sender address present; sender address valid; receipt address valid, only when given; then
// duplicates. Trimmed copies are checked, while FromBoxes stores the text as typed, apart from the
// password.
bool frmPubSMTP::CheckInput() {
    const QString address = txt_[5]->text().trimmed();
    const QString receipt = txt_[7]->text().trimmed();
    const Qpx::Message check;
    if (txt_[0]->text().trimmed().isEmpty())
        return Fail(QStringLiteral("NEED_SMTP"), 0);
    if (txt_[1]->text().trimmed().isEmpty())
        return Fail(QStringLiteral("NEED_PORT"), 1);
    if (cbx1_->isChecked() && txt_[2]->text().trimmed().isEmpty())
        return Fail(QStringLiteral("NEED_USER"), 2);
    if (address.isEmpty())
        return Fail(QStringLiteral("NEED_MAIL"), 5);
    if (!check.CheckMailAddr(address))
        return Fail(QStringLiteral("VALID_ADDRESS"), 5, true);
    if (!receipt.isEmpty() && !check.CheckMailAddr(receipt))
        return Fail(QStringLiteral("VALID_ADDRESS"), 7, true);
    for (QTreeWidgetItem* row : ListRows::All(accounts_)) {
        if (!IsAddMode() && row == accounts_->currentItem())
            continue;
        if (row->text(AddressColumn).compare(address, Qt::CaseInsensitive) == 0)
            return Fail(QStringLiteral("SMTP_EXISTS"), 0, true);
    }
    return true;
}

Mailcore::SMTPAccount frmPubSMTP::FromBoxes() const {
    Mailcore::SMTPAccount account;
    account.Server = txt_[0]->text();
    account.Port = txt_[1]->text();
    // When neither of the first two options is checked, the account is TLS.
    account.Protocol = opt_[0]->isChecked()   ? Mailcore::SMTPAccount::Security::None
                       : opt_[1]->isChecked() ? Mailcore::SMTPAccount::Security::SSL
                                              : Mailcore::SMTPAccount::Security::TLS;
    account.Logon = cbx1_->isChecked();
    account.User = txt_[2]->text();
    account.Password = txt_[3]->text().trimmed();
    account.DispName = txt_[4]->text();
    account.EmailAddr = txt_[5]->text();
    account.ReceiptDispName = txt_[6]->text();
    account.ReceiptEmailAddr = txt_[7]->text();
    return account;
}

bool frmPubSMTP::SaveItem() {
    if (!CheckInput())
        return false;
    const Mailcore::SMTPAccount account = FromBoxes();
    // The callback turns the isDefault flag into ED or EN and passes old through to
    // SaveSMTPAccount.
    return StoreRecord(accounts_, RecordWrites::Accounts(), PasswordField, account.ToLine(),
                       [&account](bool isDefault, const QString& old) {
                           return Mailcore::RecordFiles::SaveSMTPAccount(
                               QLatin1String(isDefault ? "ED" : "EN"), {}, account, old);
                       });
}

void frmPubSMTP::ResetForAdd() {
    // Each clear goes through txt_Change like a typed edit. Clearing the user refills 4 and 5 and
    // their copies, but the loop clears those boxes afterwards, so boxes 4 to 7 all end empty.
    for (QLineEdit* box : txt_)
        box->clear();
    // Set after the loop so the port box, cleared above, ends with the default.
    txt_[1]->setText(DefaultPort);
    opt_[0]->setChecked(true);
    cbx1_->setChecked(true);
    SetAddCaption();
    txt_[0]->setFocus();
}

} // namespace Tavrel
