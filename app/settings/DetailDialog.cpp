/*
 * Builds the shared frame of the record dialogs: the button row, the tab order and the keys, with
 * the save commands routed through the subclass's SaveItem. FillPassword keeps a stored password
 * that could not be opened in sealed_. KeepSealed puts it back into the empty password column of
 * any line saved afterwards, and StoreRecord sends add or edit writes through RecordWrites with
 * that substitution.
 */
#include "app/settings/DetailDialog.h"

#include "app/DialogKeys.h"
#include "app/settings/ListRows.h"
#include "app/settings/MessageKeys.h"
#include "app/settings/RecordWrites.h"
#include "foundation/ControlName.h"
#include "mailcore/data/PasswordField.h"
#include "mailcore/widgets/ListApplier.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <iterator>

namespace Tavrel {

DetailDialog::DetailDialog(QString addCaption, QString helpPage, QWidget* parent)
    : QDialog(parent), addCaption_(std::move(addCaption)), helpPage_(std::move(helpPage)) {
    // Drops the title-bar question mark, since Help comes from the button and F1.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void DetailDialog::SaveAndAdd() {
    if (!SaveItem())
        return;
    // The kept password belongs to the entry just saved; clearing it before ResetForAdd stops the
    // next new entry from being saved with it.
    sealed_.clear();
    ResetForAdd();
}

void DetailDialog::SaveAndClose() {
    if (SaveItem())
        accept();
}

void DetailDialog::Help() {
    Q_EMIT HelpRequested(helpPage_);
}

QPushButton* DetailDialog::MakeButton(const QString& caption, const QString& name, int index) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    // A non-negative index is attached as the control-name index property; the default -1 leaves
    // it unset.
    if (index >= 0)
        button->setProperty(Fundal::ControlName::IndexProperty, index);
    // Not auto-default, so taking the focus does not make it the button that Enter presses.
    button->setAutoDefault(false);
    DropMnemonic(button);
    return button;
}

void DetailDialog::HandleKeys(int saveAddKey) {
    auto* keys = new DialogKeys(this);
    keys->Add(Qt::Key_F1, Qt::NoModifier, [this] { Help(); });
    keys->Add(saveAddKey, Qt::AltModifier, [this] { SaveAndAdd(); });
    keys->Add(Qt::Key_C, Qt::AltModifier, [this] { SaveAndClose(); });
}

void DetailDialog::BuildFrame(QLayout* boxes, std::initializer_list<QWidget*> tabOrder) {
    sbtHelp_ = MakeButton(QStringLiteral("Help"), QStringLiteral("sbtHelp"));
    sbtSA_ = MakeButton(QStringLiteral("Save && &Add"), QStringLiteral("sbtSA"));
    sbtSC_ = MakeButton(QStringLiteral("Save && &Close"), QStringLiteral("sbtSC"));
    sbtClose_ = MakeButton(QStringLiteral("Close"), QStringLiteral("sbtClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sbtHelp_);
    buttons->addStretch();
    buttons->addWidget(sbtSA_);
    buttons->addWidget(sbtSC_);
    buttons->addWidget(sbtClose_);
    auto* main = new QVBoxLayout(this);
    main->addLayout(boxes);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);
    TabOrder(tabOrder);
    // Links the last listed control to the button row, so the focus runs on into Help.
    TabOrder({*std::prev(tabOrder.end()), sbtHelp_, sbtSA_, sbtSC_, sbtClose_});
    connect(sbtSA_, &QPushButton::clicked, this, &DetailDialog::SaveAndAdd);
    connect(sbtSC_, &QPushButton::clicked, this, &DetailDialog::SaveAndClose);
    connect(sbtClose_, &QPushButton::clicked, this, &DetailDialog::reject);
    connect(sbtHelp_, &QPushButton::clicked, this, &DetailDialog::Help);
    HandleKeys(Qt::Key_A);
}

void DetailDialog::TabOrder(std::initializer_list<QWidget*> controls) {
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous)
            setTabOrder(previous, control);
        previous = control;
    }
}

void DetailDialog::FillPassword(QLineEdit* box, const QString& field) {
    const QString clear = Mailcore::PasswordField::Read(field);
    box->setText(clear);
    sealed_.clear();
    // Stops here when the field was empty or opened in clear; only a stored field that could not
    // be opened is kept.
    if (field.isEmpty() || !clear.isEmpty())
        return;
    sealed_ = field;
    // Any typed edit means a new password was given, so the stored field is dropped.
    connect(box, &QLineEdit::textEdited, this, [this] { sealed_.clear(); });
    MessageKeys::Show(MessageKeys::Style::Exclamation, QStringLiteral("PASSWORD_UNREADABLE"));
}

QString DetailDialog::KeepSealed(const QString& line, int passwordField) const {
    if (sealed_.isEmpty())
        return line;
    QStringList fields = line.split(u'\t');
    // Only an empty password column is replaced, so a typed password wins, and a line too short to
    // have that column passes unchanged; with field 2, "a\tb\t" gets the kept field as its third
    // part.
    if (fields.size() > passwordField && fields[passwordField].isEmpty())
        fields[passwordField] = sealed_;
    return fields.join(u'\t');
}

bool DetailDialog::StoreRecord(
    QTreeWidget* list, const RecordWrites& writes, int passwordField,
    const std::optional<QString>& addLine,
    const std::function<QString(bool isDefault, const QString& old)>& saveEdit) {
    bool stored = false;
    bool reported = false;
    if (IsAddMode()) {
        // A missing addLine counts as a failure and is reported; Append does both the file and the
        // list.
        stored = addLine && writes.Append(list, KeepSealed(*addLine, passwordField));
        reported = !stored;
    } else {
        QTreeWidgetItem* row = list->currentItem();
        const QString old = Mailcore::ListApplier::Tag(row);
        // The default follows its line, also when the loaded options missed an import.
        const bool isDefault = ListRows::IsBold(row) || writes.IsStoredDefault(old);
        const QString line = saveEdit(isDefault, old);
        // Edited gets the new line and its kept form, and writes the file again only when
        // KeepSealed changed the line.
        stored = !line.isEmpty() && row &&
                 writes.Edited(row, line, KeepSealed(line, passwordField), isDefault);
        // Only an empty line from saveEdit is reported here; a failed write in Edited just returns
        // false.
        reported = line.isEmpty();
    }
    if (reported)
        MessageKeys::ShowAbout(MessageKeys::Style::Exclamation, writes.File(),
                               QStringLiteral("SAVE_FAILED"));
    // Sent after every attempt, so listeners can check the lists against the files again.
    Q_EMIT Saved();
    return stored;
}

void DropMnemonic(QAbstractButton* button) {
    button->setShortcut(QKeySequence());
}

} // namespace Tavrel
