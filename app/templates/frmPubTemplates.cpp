#include "app/templates/frmPubTemplates.h"

#include "foundation/ControlName.h"
#include "mailcore/data/Tips.h"
#include "platform/ui/InputBoxSeam.h"
#include "platform/ui/MessageBoxSeam.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <optional>

namespace Tavrel {

namespace {

using Platform::MessageBoxSeam;

const QString AppTitle = QString::fromLatin1(FlatDialog::AppTitle);

QString TipOf(const char* key) {
    return Mailcore::Tips::GetTip(QLatin1String(key));
}

QString Quoted(const QString& name, const char* key) {
    return u'\'' + name + u"' " + TipOf(key);
}

// Design positions in twips: both lists on the same spot, the buttons in one row below.
constexpr int Gap = 90;
constexpr int ListWidth = 4000;
constexpr int ListHeight = 5000;
constexpr int ButtonWidth = 900;
constexpr int ButtonHeight = 360;
// How long the selection rests on a row before the main window shows it.
constexpr int RestMs = 250;

QListWidget* List(QWidget* parent, int index, QAbstractItemView::SelectionMode mode) {
    auto* list = Fundal::ControlName::Named(new QListWidget(parent), "lst", index);
    list->setSelectionMode(mode);
    list->setGeometry(FlatDialog::FromTwips(Gap, Gap, ListWidth, ListHeight));
    // Long names scroll sideways.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return list;
}

} // namespace

frmPubTemplates::frmPubTemplates(MainWindowServices& main, const QString& templatesPath,
                                 const QString& listFile, const QString& queueFile, QWidget* parent)
    : FlatDialog(parent ? parent : main.Window(), QStringLiteral("frmPubTemplates"),
                 QStringLiteral("Open Template")),
      main_(main), store_(templatesPath, listFile, queueFile), memory_(main),
      rest_(new QTimer(this)), manage_(main.MacrosTag() == u"M"),
      lst0_(List(this, 0, QAbstractItemView::SingleSelection)),
      lst1_(List(this, 1, QAbstractItemView::ExtendedSelection)),
      sbtOK_(AddButton(QStringLiteral("sbtOK"), QStringLiteral("OK"), {})),
      sbtDel_(AddButton(QStringLiteral("sbtDel"), QStringLiteral("Delete"), {})),
      sbtRename_(AddButton(QStringLiteral("sbtRename"), QStringLiteral("Rename"), {})),
      sbtClose_(AddButton(QStringLiteral("sbtClose"), QStringLiteral("Close"), {})),
      sbtHelp_(AddButton(QStringLiteral("sbtHelp"), QStringLiteral("Help"), {})) {
    ApplyTips();
    Arrange();
    if (manage_)
        setWindowTitle(QStringLiteral("Templates Manager"));
    for (QWidget* hidden :
         manage_ ? QList<QWidget*>{sbtOK_, lst0_} : QList<QWidget*>{sbtDel_, sbtRename_, lst1_})
        hidden->hide();

    connect(sbtOK_, &QPushButton::clicked, this, &frmPubTemplates::sbtOK_Click);
    connect(sbtDel_, &QPushButton::clicked, this, &frmPubTemplates::sbtDel_Click);
    connect(sbtRename_, &QPushButton::clicked, this, &frmPubTemplates::sbtRename_Click);
    connect(sbtClose_, &QPushButton::clicked, this, &frmPubTemplates::reject);
    connect(sbtHelp_, &QPushButton::clicked, this, &frmPubTemplates::sbtHelp_Click);
    // The shown list previews its current row however it moves (click, keys or code) once
    // it rests there.
    rest_->setSingleShot(true);
    rest_->setInterval(RestMs);
    connect(rest_, &QTimer::timeout, this, &frmPubTemplates::PreviewCurrent);
    connect(manage_ ? lst1_ : lst0_, &QListWidget::currentRowChanged, rest_,
            qOverload<>(&QTimer::start));
    connect(lst0_, &QListWidget::itemDoubleClicked, this, &frmPubTemplates::sbtOK_Click);

    ShowStored();
    PreviewRow(0);
}

void frmPubTemplates::Arrange() {
    // Close ends on the list's right edge; the mode's buttons run leftwards from it, Help
    // stands at the left.
    const QRect list = lst0_->geometry();
    const int top = list.bottom() + 1 + Gap / 15;
    const QSize size(ButtonWidth / 15, ButtonHeight / 15);
    for (QPushButton* button : {sbtOK_, sbtDel_, sbtRename_, sbtClose_, sbtHelp_})
        button->resize(size);
    int right = list.right() + 1;
    for (QPushButton* button : manage_ ? QList<QPushButton*>{sbtClose_, sbtDel_, sbtRename_}
                                       : QList<QPushButton*>{sbtClose_, sbtOK_}) {
        button->move(right - size.width(), top);
        right = button->x() - Gap / 15;
    }
    sbtHelp_->move(Gap / 15, top);
    setFixedSize(list.right() + 1 + Gap / 15, list.bottom() + 1 + (ButtonHeight + 2 * Gap) / 15);
}

void frmPubTemplates::ShowStored() {
    QString unreadable;
    const std::optional<QStringList> names = store_.Stored(&unreadable);
    if (!names)
        Exclaim(unreadable + u"\n\n" + TipOf("TEMP_LIST_UNREAD"));
    Fill(names);
}

void frmPubTemplates::Fill(const std::optional<QStringList>& names) {
    const bool any = names && !names->isEmpty();
    // A list that could not be read shows no rows: it is not known to hold none.
    const QStringList rows = any ? *names : names ? QStringList{TipOf("NO_TEMP")} : QStringList();
    for (QListWidget* list : {lst0_, lst1_}) {
        const QSignalBlocker quiet(list);
        list->clear();
        list->addItems(rows);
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

void frmPubTemplates::PreviewCurrent() {
    const QListWidgetItem* current = (manage_ ? lst1_ : lst0_)->currentItem();
    if (current && HasTemplates())
        memory_.Preview(current->text());
}

void frmPubTemplates::PreviewRow(int row) {
    rest_->stop();
    if (!HasTemplates())
        return;
    row = std::clamp(row, 0, lst1_->count() - 1);
    for (QListWidget* list : {lst0_, lst1_}) {
        const QSignalBlocker quiet(list);
        list->setCurrentRow(row);
    }
    memory_.Preview(lst1_->item(row)->text());
}

void frmPubTemplates::sbtOK_Click() {
    if (!HasTemplates() || !lst0_->currentItem())
        return;
    rest_->stop(); // the main window loads the chosen row itself
    main_.SetTempName(lst0_->currentItem()->text());
    accept();
}

void frmPubTemplates::reject() {
    rest_->stop();
    memory_.Restore();
    FlatDialog::reject();
}

void frmPubTemplates::sbtDel_Click() {
    if (!HasTemplates())
        return Inform(QStringLiteral("NEED_TEMP_D"));
    const QList<QListWidgetItem*> selected = lst1_->selectedItems();
    if (selected.isEmpty())
        return Inform(QStringLiteral("SELE_TEMP"));
    // A row the keys just reached shows before the question, as the user sees it chosen.
    if (rest_->isActive()) {
        rest_->stop();
        PreviewCurrent();
    }
    if (MessageBoxSeam::Show(MessageBoxSeam::Style::YesNoCancel, AppTitle,
                             TipOf("DEL_TEMP_PROMPT")) != MessageBoxSeam::Answer::Yes)
        return;
    // The list then shows the row after the first one deleted, where the user's eye is.
    int shown = lst1_->count();
    for (const QListWidgetItem* item : selected)
        shown = std::min(shown, lst1_->row(item));
    // Rows going one by one move the current row; nothing is previewed until the end.
    const QSignalBlocker quiet(lst1_);
    for (int row = lst1_->count() - 1; row >= 0; --row) {
        if (!lst1_->item(row)->isSelected())
            continue;
        const QString name = lst1_->item(row)->text();
        // Files, list and queue lines and the run's journal go as one.
        const std::optional<QString> failed = store_.Delete(name);
        if (failed) {
            // The list then shows what is stored, not what was meant.
            MessageBoxSeam::Show(MessageBoxSeam::Style::Exclamation, AppTitle,
                                 Quoted(*failed, "SAVE_FAILED"));
            break;
        }
        memory_.Deleted(name);
    }
    ShowStored();
    PreviewRow(shown);
}

void frmPubTemplates::sbtRename_Click() {
    if (!HasTemplates())
        return Inform(QStringLiteral("NEED_TEMP_R"));
    QListWidgetItem* current = lst1_->currentItem();
    if (!current || lst1_->selectedItems().isEmpty())
        return Inform(QStringLiteral("SELE_TEMP_R"));
    if (rest_->isActive()) {
        rest_->stop();
        PreviewCurrent();
    }
    const QString oldName = current->text();
    const QString newName = Mailcore::TemplateStore::CleanName(Platform::InputBoxSeam::Ask(
        TipOf("INPUT_NEW_NAME") + u" '" + oldName + u"':", AppTitle, oldName));
    if (newName.isEmpty())
        return;
    if (const auto refusal = Mailcore::TemplateStore::RenameRefusal(oldName, newName, Names()))
        return InformText(*refusal == u"SENDER_EXISTS" ? Quoted(newName, "SENDER_EXISTS")
                                                       : Tip(*refusal));
    // Files, list and queue line move as one; the template's run follows it.
    const std::optional<QString> failed = store_.Rename(oldName, newName);
    if (failed) {
        MessageBoxSeam::Show(MessageBoxSeam::Style::Exclamation, AppTitle,
                             Quoted(oldName, "RENAME_FAILED") + u" '" + *failed + u'\'');
        ShowStored();
        return;
    }
    memory_.Renamed(oldName, newName);
    ShowStored();
}

void frmPubTemplates::sbtHelp_Click() {
    RequestHelp(QString::fromLatin1(HelpPage));
}

void frmPubTemplates::OnKey(QKeyEvent* event) {
    const auto usable = [](QPushButton* button) {
        return !button->isHidden() && button->isEnabled();
    };
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (usable(sbtOK_))
            sbtOK_Click();
        break;
    case Qt::Key_Delete:
        if (usable(sbtDel_))
            sbtDel_Click();
        break;
    case Qt::Key_F2:
        if (usable(sbtRename_))
            sbtRename_Click();
        break;
    case Qt::Key_F1:
        sbtHelp_Click();
        break;
    default:
        break;
    }
}

} // namespace Tavrel
