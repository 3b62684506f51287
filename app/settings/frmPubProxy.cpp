/*
 * Builds and runs the editor for one proxy entry. The constructor lays out a protocol combo,
 * address, port, user and password boxes, and an authentication check box. Fill loads a
 * tab-separated record into those boxes. SaveItem validates with CheckInput, packs the boxes into
 * a ProxyServer with FromBoxes, and hands its line to StoreRecord. The proxy list passed in serves
 * both for the duplicate check and as the store's target, and outside add mode its current item is
 * the row being edited. ResetForAdd returns the form to its add state with the default port.
 */
#include "app/settings/frmPubProxy.h"

#include "app/settings/ListRows.h"
#include "app/settings/MessageKeys.h"
#include "app/settings/PortRule.h"
#include "app/settings/RecordWrites.h"
#include "app/settings/TextBoxRules.h"
#include "foundation/ControlName.h"
#include "foundation/GenFuns.h"
#include "mailcore/data/ProxyServer.h"
#include "mailcore/data/RecordFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace Tavrel {

namespace {

// Index of the password among the tab-separated record fields, the same field Fill passes to
// FillPassword; it is handed to StoreRecord on every save.
constexpr int PasswordField = 5;
// Port written on construction, on reset, and whenever the port box gets a value PortRule rejects.
const QString DefaultPort = QStringLiteral("1080");

using Fundal::ControlName;

} // namespace

frmPubProxy::frmPubProxy(QTreeWidget* proxies, QWidget* parent)
    : DetailDialog(QString::fromLatin1(AddCaption), QStringLiteral("proxy-editor.htm"), parent),
      proxies_(proxies) {
    setObjectName(QStringLiteral("frmPubProxy"));
    setWindowTitle(QStringLiteral("Proxy Server Detail"));
    cbb_ = ControlName::Named(new QComboBox(this), "cbb");
    cbb_->addItem(QStringLiteral("Socks5"));
    for (int i = 0; i < 4; ++i)
        txt_[i] = ControlName::Named(new QLineEdit(this), "txt", i);
    // Only the fourth box, the password, hides its text; caption i below labels buddies[i], so the
    // two arrays must stay in the same order.
    txt_[3]->setEchoMode(QLineEdit::Password);
    const char* captions[] = {"&Protocol", "A&ddress", "P&ort", "&User", "Pa&ssword"};
    QWidget* buddies[] = {cbb_, txt_[0], txt_[1], txt_[2], txt_[3]};
    for (int i = 0; i < 5; ++i) {
        lbl_[i] = ControlName::Named(new QLabel(QString::fromLatin1(captions[i]), this), "lbl", i);
        lbl_[i]->setBuddy(buddies[i]);
    }
    cbx_ =
        ControlName::Named(new QCheckBox(QStringLiteral("Au&thentication Required"), this), "cbx");

    auto* grid = new QGridLayout;
    grid->addWidget(lbl_[0], 0, 0);
    grid->addWidget(cbb_, 0, 1);
    grid->addWidget(lbl_[1], 1, 0);
    grid->addWidget(txt_[0], 1, 1);
    grid->addWidget(lbl_[2], 1, 2);
    grid->addWidget(txt_[1], 1, 3);
    grid->addWidget(cbx_, 2, 0, 1, 4);
    grid->addWidget(lbl_[3], 3, 0);
    grid->addWidget(txt_[2], 3, 1);
    grid->addWidget(lbl_[4], 3, 2);
    grid->addWidget(txt_[3], 3, 3);
    BuildFrame(grid, {txt_[0], txt_[1], cbx_, txt_[2], txt_[3], cbb_});
    for (QLineEdit* box : txt_)
        TextBoxRules::SelectAllOnFocus(box);

    // Set before the textChanged connection below, so the default port does not pass through
    // txt1_Change.
    txt_[1]->setText(DefaultPort);
    // Called by hand because the toggled connection does not exist yet, so the user and password
    // row starts disabled to match the unchecked box.
    cbx_Click();
    connect(txt_[1], &QLineEdit::textChanged, this, &frmPubProxy::txt1_Change);
    connect(cbx_, &QCheckBox::toggled, this, &frmPubProxy::cbx_Click);
    Fundal::GenFuns().SetTip(this);
    txt_[0]->setFocus();
}

void frmPubProxy::cbx_Click() {
    const bool on = cbx_->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lbl_[3], lbl_[4], txt_[2], txt_[3]})
        w->setEnabled(on);
}

// Every edit of the port box lands here, including setText from Fill and ResetForAdd. A rejected
// value is replaced, and that setText emits textChanged again, so the method runs once more on the
// default text.
void frmPubProxy::txt1_Change() {
    if (PortRule::Accepts(txt_[1]->text()))
        return;
    MessageKeys::Show(MessageKeys::Style::Information, QStringLiteral("PORT_LIMIT"));
    txt_[1]->setText(DefaultPort);
}

// Fields are read by position, and missing ones come back empty from value(). Field 0 is not read,
// so the protocol combo keeps its choice. Only the exact text Y checks authentication, and the
// toggle then enables or disables the user row. Setting the port runs txt1_Change, so a stored
// port that PortRule rejects shows as the default, with a message.
void frmPubProxy::Fill(const QString& line) {
    const QStringList f = line.split(u'\t');
    txt_[0]->setText(f.value(1));
    txt_[1]->setText(f.value(2));
    cbx_->setChecked(f.value(3) == u"Y");
    txt_[2]->setText(f.value(4));
    FillPassword(txt_[3], f.value(5));
}

// Shows the message for key, focuses txt_[box], and returns false so each check can end with
// return Fail(...).
bool frmPubProxy::Fail(const QString& key, int box, bool selectAll) {
    MessageKeys::Show(MessageKeys::Style::Information, key);
    txt_[box]->setFocus();
    if (selectAll)
        txt_[box]->selectAll();
    return false;
}

// Checks run in this order: address, port, user (only when authentication is on), then duplicates;
// the first failure stops the run. A duplicate matches address and user ignoring case and port
// exactly. For example, proxy.example, 1080, BOB clashes with a row PROXY.EXAMPLE, 1080, bob. In
// edit mode the current row is skipped so an unchanged entry does not clash with itself.
bool frmPubProxy::CheckInput() {
    const QString address = txt_[0]->text().trimmed();
    const QString port = txt_[1]->text().trimmed();
    const QString user = txt_[2]->text().trimmed();
    if (address.isEmpty())
        return Fail(QStringLiteral("NEED_ADDR"), 0);
    if (port.isEmpty())
        return Fail(QStringLiteral("NEED_PORT"), 1);
    if (cbx_->isChecked() && user.isEmpty())
        return Fail(QStringLiteral("NEED_USER"), 2);
    for (QTreeWidgetItem* row : ListRows::All(proxies_)) {
        if (!IsAddMode() && row == proxies_->currentItem())
            continue;
        if (row->text(0).compare(address, Qt::CaseInsensitive) == 0 && row->text(1) == port &&
            row->text(2).compare(user, Qt::CaseInsensitive) == 0)
            return Fail(QStringLiteral("PROXY_EXISTS"), 0, true);
    }
    return true;
}

// Host, port and user are stored as typed and only the password is trimmed, while CheckInput
// compares trimmed copies.
Mailcore::ProxyServer frmPubProxy::FromBoxes() const {
    Mailcore::ProxyServer proxy;
    proxy.Protocol = cbb_->currentText();
    proxy.Host = txt_[0]->text();
    proxy.Port = txt_[1]->text();
    proxy.Logon = cbx_->isChecked();
    proxy.User = txt_[2]->text();
    proxy.Password = txt_[3]->text().trimmed();
    return proxy;
}

bool frmPubProxy::SaveItem() {
    if (!CheckInput())
        return false;
    const Mailcore::ProxyServer proxy = FromBoxes();
    // The callback turns the isDefault flag StoreRecord passes in into ED or EN and forwards old
    // unchanged.
    return StoreRecord(proxies_, RecordWrites::Proxies(), PasswordField, proxy.ToLine(),
                       [&proxy](bool isDefault, const QString& old) {
                           return Mailcore::RecordFiles::SaveProxy(
                               QLatin1String(isDefault ? "ED" : "EN"), {}, proxy, old);
                       });
}

// The combo keeps its choice; unchecking the box leaves the user row disabled.
void frmPubProxy::ResetForAdd() {
    txt_[0]->clear();
    txt_[1]->setText(DefaultPort);
    cbx_->setChecked(false);
    txt_[2]->clear();
    txt_[3]->clear();
    txt_[0]->setFocus();
    SetAddCaption();
}

} // namespace Tavrel
