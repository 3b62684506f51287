#include "app/templates/frmPubTemplates.h"

#include "foundation/ControlName.h"
#include "foundation/GenFuns.h"
#include "mailcore/data/Tips.h"
#include "mailcore/schedule/LineFile.h"
#include "platform/ui/InputBoxSeam.h"
#include "platform/ui/MessageBoxSeam.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

namespace Tavrel {

namespace {

using Platform::MessageBoxSeam;

const QString AppTitle = QStringLiteral("Corvimo");

QString Tip(const char* key) {
    return Mailcore::Tips::GetTip(QLatin1String(key));
}

void Inform(const QString& text) {
    MessageBoxSeam::Show(MessageBoxSeam::Style::Information, AppTitle, text);
}

QString Quoted(const QString& name, const char* key) {
    return u'\'' + name + u"' " + Tip(key);
}

QListWidget* List(QWidget* parent, int index, QAbstractItemView::SelectionMode mode) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QStringLiteral("lst"));
    list->setProperty(Fundal::ControlName::IndexProperty, index);
    list->setSelectionMode(mode);
    list->setMinimumSize(4000 / 15, 5000 / 15);
    return list;
}

} // namespace

frmPubTemplates::frmPubTemplates(MainWindowServices& main, const QString& templatesPath,
                                 const QString& listFile, QWidget* parent)
    : QDialog(parent ? parent : main.Window()), main_(main), files_(templatesPath, listFile),
      memory_(main), manage_(main.MacrosTag() == u"M"),
      lst0_(List(this, 0, QAbstractItemView::SingleSelection)),
      lst1_(List(this, 1, QAbstractItemView::ExtendedSelection)),
      sbtOK_(Button("sbtOK", QStringLiteral("OK"))),
      sbtDel_(Button("sbtDel", QStringLiteral("Delete"))),
      sbtRename_(Button("sbtRename", QStringLiteral("Rename"))),
      sbtClose_(Button("sbtClose", QStringLiteral("Close"))),
      sbtHelp_(Button("sbtHelp", QStringLiteral("Help"))) {
    setObjectName(QStringLiteral("frmPubTemplates"));
    setModal(true);
    setWindowTitle(manage_ ? QStringLiteral("Templates Manager") : QStringLiteral("Open Template"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sbtHelp_);
    buttons->addStretch();
    for (QPushButton* button : {sbtRename_, sbtDel_, sbtOK_, sbtClose_})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lst0_);
    layout->addWidget(lst1_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    for (QWidget* hidden :
         manage_ ? QList<QWidget*>{sbtOK_, lst0_} : QList<QWidget*>{sbtDel_, sbtRename_, lst1_})
        hidden->hide();
    Fundal::GenFuns().SetTip(this);

    connect(sbtOK_, &QPushButton::clicked, this, &frmPubTemplates::sbtOK_Click);
    connect(sbtDel_, &QPushButton::clicked, this, &frmPubTemplates::sbtDel_Click);
    connect(sbtRename_, &QPushButton::clicked, this, &frmPubTemplates::sbtRename_Click);
    connect(sbtClose_, &QPushButton::clicked, this, &frmPubTemplates::reject);
    connect(sbtHelp_, &QPushButton::clicked, this, &frmPubTemplates::sbtHelp_Click);
    for (QListWidget* list : {lst0_, lst1_})
        connect(list, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { memory_.Preview(item->text()); });
    connect(lst0_, &QListWidget::itemDoubleClicked, this, &frmPubTemplates::sbtOK_Click);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    installEventFilter(this);

    Fill(Mailcore::LineFile::Read(listFile).value_or(QStringList()));
    PreviewFirst();
}

QPushButton* frmPubTemplates::Button(const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    // Enter belongs to the dialog's own key handling, never to a default button.
    button->setAutoDefault(false);
    return button;
}

void frmPubTemplates::Fill(const QStringList& names) {
    const bool any = !names.isEmpty();
    for (QListWidget* list : {lst0_, lst1_}) {
        list->clear();
        list->addItems(any ? names : QStringList{Tip("NO_TEMP")});
        list->setEnabled(any);
    }
    for (QPushButton* button : {sbtOK_, sbtDel_, sbtRename_})
        button->setEnabled(any);
}

QStringList frmPubTemplates::Names() const {
    QStringList names;
    if (HasTemplates())
        for (int i = 0; i < lst1_->count(); ++i)
            names << lst1_->item(i)->text();
    return names;
}

bool frmPubTemplates::HasTemplates() const {
    return lst1_->isEnabled() && lst1_->count() > 0;
}

void frmPubTemplates::PreviewFirst() {
    if (!HasTemplates())
        return;
    for (QListWidget* list : {lst0_, lst1_})
        list->setCurrentRow(0);
    memory_.Preview(lst1_->item(0)->text());
}

void frmPubTemplates::sbtOK_Click() {
    if (!HasTemplates() || !lst0_->currentItem())
        return;
    main_.SetTempName(lst0_->currentItem()->text());
    accept();
}

void frmPubTemplates::reject() {
    memory_.Restore();
    QDialog::reject();
}

void frmPubTemplates::sbtDel_Click() {
    if (!HasTemplates())
        return Inform(Tip("NEED_TEMP_D"));
    const QList<QListWidgetItem*> selected = lst1_->selectedItems();
    if (selected.isEmpty())
        return Inform(Tip("SELE_TEMP"));
    if (MessageBoxSeam::Show(MessageBoxSeam::Style::YesNoCancel, AppTitle,
                             Tip("DEL_TEMP_PROMPT")) != MessageBoxSeam::Answer::Yes)
        return;
    for (int row = lst1_->count() - 1; row >= 0; --row) {
        if (!lst1_->item(row)->isSelected())
            continue;
        const QString name = lst1_->item(row)->text();
        files_.Delete(name);
        memory_.Deleted(name);
        delete lst1_->takeItem(row);
    }
    Fill(Names());
    PreviewFirst();
}

void frmPubTemplates::sbtRename_Click() {
    if (!HasTemplates())
        return Inform(Tip("NEED_TEMP_R"));
    QListWidgetItem* current = lst1_->currentItem();
    if (!current || lst1_->selectedItems().isEmpty())
        return Inform(Tip("SELE_TEMP_R"));
    const QString oldName = current->text();
    const QString newName = TemplateFiles::CleanName(Platform::InputBoxSeam::Ask(
        Tip("INPUT_NEW_NAME") + u" '" + oldName + u"':", AppTitle, oldName));
    if (newName.isEmpty())
        return;
    if (const auto refusal = TemplateFiles::RenameRefusal(oldName, newName, Names()))
        return Inform(*refusal == u"TEMP_NOT_CHANGE" ? Tip("TEMP_NOT_CHANGE")
                                                     : Quoted(newName, "SENDER_EXISTS"));
    if (!files_.Rename(oldName, newName)) {
        MessageBoxSeam::Show(MessageBoxSeam::Style::Exclamation, AppTitle,
                             Quoted(oldName, "RENAME_FAILED"));
        return;
    }
    memory_.Renamed(oldName, newName);
    QStringList names = Names();
    names.removeAll(oldName);
    names << newName;
    Fill(names);
}

void frmPubTemplates::sbtHelp_Click() {
    Q_EMIT HelpRequested(QString::fromLatin1(HelpPage));
}

bool frmPubTemplates::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto usable = [](QPushButton* button) {
        return !button->isHidden() && button->isEnabled();
    };
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (usable(sbtOK_))
            sbtOK_Click();
        return true;
    case Qt::Key_Delete:
        if (usable(sbtDel_))
            sbtDel_Click();
        return true;
    case Qt::Key_F2:
        if (usable(sbtRename_))
            sbtRename_Click();
        return true;
    case Qt::Key_F1:
        sbtHelp_Click();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

} // namespace Tavrel
