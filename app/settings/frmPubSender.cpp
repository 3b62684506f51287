/*
 * Builds and runs the editor for one custom sender: display name, email address and remark boxes,
 * plus its own row of four buttons dispatched through sbt_Click. CheckInput requires a valid
 * address and rejects a name and address pair already in the sender list. SaveItem then either
 * appends a new record line to the senders file and adds a list row, or rewrites the current row's
 * record through RecordFiles and updates that row. Every call that passes the checks emits Saved.
 */
#include "app/settings/frmPubSender.h"

#include "app/settings/ListRows.h"
#include "app/settings/MessageKeys.h"
#include "app/settings/RecordWrites.h"
#include "app/settings/TextBoxRules.h"
#include "foundation/ControlName.h"
#include "foundation/GenFuns.h"
#include "foundation/TxtFile.h"
#include "mailcore/data/CustomSender.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/RecordField.h"
#include "mailcore/data/RecordFiles.h"
#include "smtp/Message.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Tavrel {

frmPubSender::frmPubSender(QTreeWidget* senders, QWidget* parent)
    : DetailDialog(QString::fromLatin1(AddCaption), QStringLiteral("sender-editor.htm"), parent),
      senders_(senders), txtDisp_(new QLineEdit(this)), txtEmail_(new QLineEdit(this)),
      txtRemark_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("frmPubSender"));
    setWindowTitle(QStringLiteral("Sender Detail"));
    txtDisp_->setObjectName(QStringLiteral("txtDisp"));
    txtEmail_->setObjectName(QStringLiteral("txtEmail"));
    txtRemark_->setObjectName(QStringLiteral("txtRemark"));
    // Button i gets caption i, and sbt_Click dispatches on the same index, so the two must stay in
    // step.
    const char* captions[] = {"&Save && Add", "Save && &Close", "Close", "Help"};
    const char* labels[] = {"&Display", "&Email Address", "&Remark"};
    QLineEdit* boxes[] = {txtDisp_, txtEmail_, txtRemark_};
    auto* grid = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromLatin1(labels[i]), this);
        // All three labels share one object name and are told apart by the index property.
        label->setObjectName(QStringLiteral("Label1"));
        label->setProperty(Fundal::ControlName::IndexProperty, i);
        label->setBuddy(boxes[i]);
        grid->addWidget(label, i, 0);
        grid->addWidget(boxes[i], i, 1);
        boxes[i]->setMinimumWidth(260);
        TextBoxRules::SelectAllOnFocus(boxes[i]);
    }
    for (int i = 0; i < 4; ++i) {
        sbt_[i] = MakeButton(QString::fromLatin1(captions[i]), QStringLiteral("sbt"), i);
        connect(sbt_[i], &QPushButton::clicked, this, [this, i] { sbt_Click(i); });
    }
    // Help sits alone on the left, and the stretch pushes the save and close buttons to the right.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sbt_[3]);
    buttons->addStretch();
    buttons->addWidget(sbt_[0]);
    buttons->addWidget(sbt_[1]);
    buttons->addWidget(sbt_[2]);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);
    TabOrder({txtDisp_, txtEmail_, txtRemark_, sbt_[0], sbt_[1], sbt_[2], sbt_[3]});
    HandleKeys(Qt::Key_S);
    Fundal::GenFuns().SetTip(this);
    txtDisp_->setFocus();
}

// Indexes 0 and 1 save, 2 closes without saving, and 3 opens help; any other value does nothing.
void frmPubSender::sbt_Click(int index) {
    switch (index) {
    case 0:
        SaveAndAdd();
        break;
    case 1:
        SaveAndClose();
        break;
    case 2:
        reject();
        break;
    case 3:
        Help();
        break;
    default:
        break;
    }
}

// Only the three text fields are copied; the list and the add or edit mode are untouched.
void frmPubSender::Fill(const Mailcore::CustomSender& sender) {
    txtDisp_->setText(sender.DispName);
    txtEmail_->setText(sender.EmailAddr);
    txtRemark_->setText(sender.Remark);
}

// exclamation picks the message style. The box gets focus, and selectAll marks its text so it can
// be retyped. Returns false so callers can return it directly.
bool frmPubSender::Fail(bool exclamation, const QString& key, QLineEdit* box, bool selectAll) {
    MessageKeys::Show(
        exclamation ? MessageKeys::Style::Exclamation : MessageKeys::Style::Information, key);
    box->setFocus();
    if (selectAll)
        box->selectAll();
    return false;
}

bool frmPubSender::CheckInput() {
    const QString name = txtDisp_->text().trimmed();
    const QString address = txtEmail_->text().trimmed();
    if (address.isEmpty())
        return Fail(false, QStringLiteral("CHECK_ADDRESS"), txtEmail_, false);
    if (!Qpx::Message().CheckMailAddr(address))
        return Fail(true, QStringLiteral("VALID_ADDRESS"), txtEmail_, true);
    for (QTreeWidgetItem* row : ListRows::All(senders_)) {
        if (!IsAddMode() && row == senders_->currentItem())
            continue;
        if (row->text(0).compare(name, Qt::CaseInsensitive) == 0 &&
            row->text(1).compare(address, Qt::CaseInsensitive) == 0)
            return Fail(false, QStringLiteral("SEND_EXISTS"), txtDisp_, true);
    }
    return true;
}

bool frmPubSender::SaveItem() {
    if (!CheckInput())
        return false;
    const Mailcore::CustomSender sender{txtDisp_->text(), txtEmail_->text(), txtRemark_->text()};
    // List columns take trimmed values, while the record line is built from the sender as typed.
    const QStringList columns{Mailcore::RecordField::Trimmed(sender.DispName),
                              Mailcore::RecordField::Trimmed(sender.EmailAddr),
                              Mailcore::RecordField::Trimmed(sender.Remark)};
    bool stored = true;
    // In add mode the line is appended to the senders file first, and a row is added only if that
    // write succeeded.
    if (IsAddMode()) {
        const QString file = Mailcore::DataFolders::Paths().psSendersFile;
        stored = Fundal::TxtFile().AppendLine(file, sender.ToLine());
        if (!stored)
            MessageKeys::ShowAbout(MessageKeys::Style::Exclamation, file,
                                   QStringLiteral("SAVE_FAILED"));
        if (stored) {
            QTreeWidgetItem* row = ListRows::Add(senders_, columns);
            // A count of 1 means the new row is the list's only row, so it is marked default and
            // the default sender is written as well.
            if (senders_->topLevelItemCount() == 1) {
                ListRows::MakeDefault(senders_, row);
                RecordWrites::WriteSenderDefault(columns[0], columns[1]);
            }
        }
    } else if (QTreeWidgetItem* row = senders_->currentItem()) {
        // The old record is rebuilt from the row's three columns before Set overwrites them, and
        // the row's bold state picks ED or EN.
        const Mailcore::CustomSender old{row->text(0), row->text(1), row->text(2)};
        Mailcore::RecordFiles::SaveSender(QLatin1String(ListRows::IsBold(row) ? "ED" : "EN"), {},
                                          sender, old);
        ListRows::Set(row, columns);
    }
    // Saved is emitted whether or not the append succeeded; the return value carries that result,
    // and in edit mode it stays true.
    Q_EMIT Saved();
    return stored;
}

void frmPubSender::ResetForAdd() {
    txtDisp_->clear();
    txtEmail_->clear();
    txtRemark_->clear();
    txtDisp_->setFocus();
    SetAddCaption();
}

} // namespace Tavrel
