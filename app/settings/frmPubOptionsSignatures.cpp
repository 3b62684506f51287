// The options dialog's signatures tab: text signatures typed into the editor, or linked files.
#include "app/MainWindowServices.h"
#include "app/settings/DetailDialog.h"
#include "app/settings/ListRows.h"
#include "app/settings/MessageKeys.h"
#include "app/settings/SignatureNames.h"
#include "app/settings/frmPubOptions.h"
#include "foundation/APIFuns.h"
#include "foundation/ControlName.h"
#include "foundation/TxtFile.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "mailcore/services/RecordLists.h"
#include "mailcore/services/SafeName.h"
#include "mailcore/services/SignatureStore.h"
#include "mailcore/widgets/SignatureListApplier.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/ui/CommonDialogSeam.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Tavrel {

namespace {

using Style = MessageKeys::Style;

// Built anew from the current data paths on each call.
Mailcore::SignatureStore Store() {
    const auto& paths = Mailcore::DataFolders::Paths();
    return {paths.psSignsPath, paths.psSignsFile};
}

// Text of only whitespace counts as blank.
bool Blank(const QString& text) {
    return text.trimmed().isEmpty();
}

// F2 on the list starts a rename; the list's own label editing stays off otherwise.
class RenameKey : public QObject {
public:
    RenameKey(QObject* parent, std::function<void()> rename)
        : QObject(parent), rename_(std::move(rename)) {}

protected:
    // Only F2 key presses are consumed; every other event goes on to the list.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_F2)
            return false;
        rename_();
        return true;
    }

private:
    std::function<void()> rename_;
};

} // namespace

// Builds the list (lsv_[1]), eight buttons, the text/file options, the editor, the link box and
// the auto-add box. Buttons 0 to 4 stand beside the list, 7 in the mode row, and 5 and 6 next to
// the link box. Edit triggers are off, so only StartRename opens the row editor.
void frmPubOptions::BuildSignTab(QWidget* page) {
    QTreeWidget* list = new QTreeWidget(page);
    list->setObjectName(QStringLiteral("lsv"));
    list->setProperty(Fundal::ControlName::IndexProperty, 1);
    list->setHeaderLabels({QStringLiteral("Signature")});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setSectionsClickable(true);
    list->setMaximumWidth(Px(2400));
    lsv_[1] = list;
    const char* captions[] = {"A&dd      ", "&Rename", "D&elete   ", "C&lear     ",
                              "Defa&ult",   "",        "",           "&Macro ->"};
    for (int i = 0; i < 8; ++i) {
        sbtSign_[i] = new QPushButton(QString::fromLatin1(captions[i]), page);
        sbtSign_[i]->setObjectName(QStringLiteral("sbtSign"));
        sbtSign_[i]->setProperty(Fundal::ControlName::IndexProperty, i);
        sbtSign_[i]->setAutoDefault(false);
        DropMnemonic(sbtSign_[i]);
        connect(sbtSign_[i], &QPushButton::clicked, this,
                [this, i] { Button_Click(OptionsKeys::Group::Sign, i); });
    }
    sbtSign_[5]->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    sbtSign_[6]->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    for (int i : {0, 1}) {
        opt_[i] = new QRadioButton(QLatin1String(i == 0 ? "Text" : "File"), page);
        opt_[i]->setObjectName(QStringLiteral("opt"));
        opt_[i]->setProperty(Fundal::ControlName::IndexProperty, i);
        // Only the button that becomes checked calls SelectSignMode, so one switch gives one call.
        connect(opt_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                SelectSignMode(i);
        });
    }
    QWidget* editor = CreateSignEditor(page);
    txt_[11] = new QLineEdit(page);
    txt_[11]->setObjectName(QStringLiteral("txt"));
    txt_[11]->setProperty(Fundal::ControlName::IndexProperty, 11);
    // The path can only be set by ChooseLinkedFile. Each change is saved through txt11_Change.
    txt_[11]->setReadOnly(true);
    txt_[11]->setBackgroundRole(QPalette::Button);
    connect(txt_[11], &QLineEdit::textChanged, this, &frmPubOptions::txt11_Change);
    cbx_[4] =
        new QCheckBox(QStringLiteral("Add the default signature to all outgoing messages."), page);
    cbx_[4]->setObjectName(QStringLiteral("cbx"));
    cbx_[4]->setProperty(Fundal::ControlName::IndexProperty, 4);

    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    auto* buttons = new QVBoxLayout;
    for (int i : {0, 1, 2, 3, 4})
        buttons->addWidget(sbtSign_[i]);
    buttons->addStretch();
    grid->addWidget(list, 0, 0, 3, 1);
    grid->addLayout(buttons, 0, 1, 3, 1);
    auto* modes = new QHBoxLayout;
    modes->addWidget(opt_[0]);
    modes->addStretch();
    modes->addWidget(sbtSign_[7]);
    grid->addLayout(modes, 0, 2, 1, 3);
    // The editor is added to the grid only when CreateSignEditor returned one.
    if (editor)
        grid->addWidget(editor, 1, 2, 1, 3);
    auto* file = new QHBoxLayout;
    file->addWidget(opt_[1]);
    file->addWidget(txt_[11], 1);
    file->addWidget(sbtSign_[5]);
    file->addWidget(sbtSign_[6]);
    grid->addLayout(file, 2, 2, 1, 3);
    grid->addWidget(cbx_[4], 3, 0, 1, 5);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);

    list->installEventFilter(new RenameKey(this, [this] { StartRename(); }));
    // The editor shows the current row however it moves, so typing always goes to the row
    // that is shown.
    connect(list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { lsv_ItemClick(1, item); });
    connect(list, &QTreeWidget::itemChanged, this, &frmPubOptions::SignRenamed);
    connect(list->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this] { renaming_ = nullptr; });
}

// Rows are shown through lsv_ItemClick, then the first row is selected.
void frmPubOptions::LoadSignatures() {
    Mailcore::SignatureListApplier::LoadSignatureList(
        lsv_[1], nullptr, nullptr, [this](QTreeWidgetItem* row) { lsv_ItemClick(1, row); });
    ListRows::SelectOnly(lsv_[1], lsv_[1]->topLevelItem(0));
}

// While showing_ is set, the change handlers do not save back what is being displayed. A record
// with a non-blank second field is a linked file; otherwise the text comes from the signature's
// content file. A name with no record shows an empty text signature.
void frmPubOptions::lsv_ItemClick(int index, QTreeWidgetItem* item) {
    if (index != 1 || !item)
        return;
    showing_ = true;
    const QString name = item->text(0);
    const auto& paths = Mailcore::DataFolders::Paths();
    bool found = false;
    for (const QStringList& fields : Mailcore::RecordLists::Records(paths.psSignsFile)) {
        if (fields.value(0) != name)
            continue;
        found = true;
        if (!Blank(fields.value(1))) {
            opt_[1]->setChecked(true);
            txt_[11]->setText(fields.value(1));
            ShowSignText({});
        } else {
            opt_[0]->setChecked(true);
            ShowSignText(Fundal::TxtFile().AutoRead(Store().ContentFile(name)));
            txt_[11]->clear();
        }
        break;
    }
    if (!found) {
        opt_[0]->setChecked(true);
        ShowSignText({});
    }
    SetSignMode();
    showing_ = false;
}

// The file buttons follow the file option, and the editor follows the text option.
void frmPubOptions::SetSignMode() {
    const bool text = opt_[0]->isChecked();
    EnableSignEditor(text);
    sbtSign_[5]->setEnabled(opt_[1]->isChecked());
    sbtSign_[6]->setEnabled(opt_[1]->isChecked());
    // Showing a row leaves the focus where it is, so the keys can go on through the list.
    if (text && !showing_)
        FocusSignEditor();
}

// Switching to text saves the editor only when it holds text. Switching to file saves the path
// through txt11_Change, which ignores a blank or missing path.
void frmPubOptions::SelectSignMode(int option) {
    SetSignMode();
    // Switching to an empty editor keeps what is stored until the user types.
    if (option == 0 && !Blank(SignText()))
        utbSign_Change();
    else if (option != 0)
        txt11_Change();
}

// The current row when it is selected, otherwise the first selected row, otherwise "".
QString frmPubOptions::SelectedSignature() const {
    QTreeWidgetItem* current = lsv_[1]->currentItem();
    if (current && current->isSelected())
        return current->text(0);
    const QList<QTreeWidgetItem*> selected = lsv_[1]->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

// Only "M" failures are reported here, and only the first of a run: signSaveFailed_ stays set
// until a save succeeds. A text failure names the content file, a link failure the signatures
// file.
bool frmPubOptions::SaveSignature(const QString& mode, const QString& name, const QString& newName,
                                  const QString& content, const QString& linkedFile) {
    const Mailcore::SignatureStore store = Store();
    const bool saved = store.SaveSignature(mode, name, newName, content, linkedFile);
    // The list's own changes are checked against the file afterwards (Reconcile); a text or
    // link saved as it is typed reports its failure once, not at every key.
    if (mode != u"M")
        return saved;
    if (!saved && !signSaveFailed_) {
        const QString file = linkedFile.isEmpty() ? store.ContentFile(name)
                                                  : Mailcore::DataFolders::Paths().psSignsFile;
        MessageKeys::ShowAbout(Style::Exclamation, file, QStringLiteral("SAVE_FAILED"));
    }
    signSaveFailed_ = !saved;
    return saved;
}

void frmPubOptions::utbSign_Change() {
    const QString text = SignText();
    const QString name = SelectedSignature();
    // A text cleared to nothing is stored as nothing.
    if (showing_ || name.isEmpty())
        return;
    SaveSignature(QStringLiteral("M"), name, {}, text, {});
}

// The path must exist after trimming. The link is saved and Reconcile then checks the list against
// the file.
void frmPubOptions::txt11_Change() {
    const QString path = txt_[11]->text();
    if (showing_ || Blank(path))
        return;
    if (!QFileInfo::exists(path.trimmed())) {
        MessageKeys::ShowAbout(Style::Exclamation, path.trimmed(),
                               QStringLiteral("SIGN_NOT_EXIST"));
        return;
    }
    const QString name = SelectedSignature();
    if (name.isEmpty())
        return;
    SaveSignature(QStringLiteral("M"), name, {}, {}, path);
    Reconcile(1);
}

// The default changes in memory and in the options file. The write's result is not checked here;
// Reconcile runs after each caller.
void frmPubOptions::WriteSignDefault(const QString& name) {
    Mailcore::Options::Shared().psSignOpt[0] = name;
    Fundal::APIFuns().WriteIni(Mailcore::DataFolders::Paths().psOptionsFile,
                               QStringLiteral("Signature"), QStringLiteral("Default"), name);
}

// renaming_ marks the one row whose next itemChanged counts as a rename; other itemChanged signals
// are ignored. closeEditor clears it.
void frmPubOptions::StartRename() {
    QTreeWidgetItem* row = lsv_[1]->currentItem();
    if (!row)
        return;
    nameBeforeEdit_ = row->text(0);
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    renaming_ = row;
    lsv_[1]->editItem(row, 0);
}

// Checks in order: blank or unsafe, unchanged after trimming, too long with the "sign_" prefix and
// ".dll" suffix, then an exact duplicate. renaming_ is cleared first, so the setText in cancel
// raises itemChanged without re-entering. A restart is queued with a zero timer so it runs after
// the current editor has closed.
void frmPubOptions::SignRenamed(QTreeWidgetItem* item) {
    if (item != renaming_)
        return;
    renaming_ = nullptr;
    const QString oldName = nameBeforeEdit_;
    const QString newName = item->text(0);
    const auto cancel = [this, item, &oldName](bool restart) {
        item->setText(0, oldName);
        if (restart)
            QTimer::singleShot(0, this, [this] { StartRename(); });
    };
    if (Blank(newName) || !Mailcore::SafeName::IsSafe(newName)) {
        MessageKeys::Show(Style::Exclamation, QStringLiteral("NEED_SIGN"));
        cancel(true);
        return;
    }
    if (newName.trimmed() == oldName.trimmed()) {
        cancel(false);
        return;
    }
    if (!Mailcore::SafeName::Fits(QStringLiteral("sign_"), newName, QStringLiteral(".dll"))) {
        MessageKeys::Show(Style::Exclamation, QStringLiteral("NAME_TOO_LONG"));
        cancel(true);
        return;
    }
    for (QTreeWidgetItem* row : ListRows::All(lsv_[1])) {
        if (row != item && row->text(0) == newName) {
            MessageKeys::ShowAbout(Style::Exclamation, newName, QStringLiteral("SENDER_EXISTS"));
            cancel(true);
            return;
        }
    }
    // A default that named the old name follows the rename.
    SaveSignature(QStringLiteral("R"), oldName, newName, {}, {});
    if (Mailcore::Options::Shared().psSignOpt[0] == oldName)
        WriteSignDefault(newName);
    Reconcile(1);
}

void frmPubOptions::sbtSign_Click(int index) {
    switch (index) {
    case 0:
        AddSignature();
        break;
    case 1:
        lsv_[1]->setFocus();
        StartRename();
        break;
    case 2:
        DeleteSignatures();
        break;
    case 3:
        ClearSignatures();
        break;
    case 4:
        DefaultSignature();
        break;
    case 5:
        ChooseLinkedFile();
        break;
    case 6:
        OpenLinkedFile();
        break;
    case 7:
        PopUpMacros();
        break;
    default:
        break;
    }
}

// When rows exist and both the link box and the editor are blank, nothing is added and the box of
// the checked mode gets the focus. FreeName returns "" when it finds no free name. In that case no
// row is added, but the editor is still cleared. The empty UTF-8 content file is written before
// the record. The first signature in an empty list becomes the default.
void frmPubOptions::AddSignature() {
    QTreeWidget* list = lsv_[1];
    const bool empty = list->topLevelItemCount() == 0;
    if (!empty && Blank(txt_[11]->text()) && Blank(SignText())) {
        MessageKeys::Show(Style::Exclamation, QStringLiteral("NEED_TEXT"));
        if (opt_[1]->isChecked())
            txt_[11]->setFocus();
        else
            FocusSignEditor();
        return;
    }
    QStringList names;
    for (QTreeWidgetItem* row : ListRows::All(list))
        names << row->text(0);
    const QString name = SignatureNames::FreeName(names);
    if (!name.isEmpty()) {
        Fundal::TxtFile().WriteByCharset(Store().ContentFile(name), {}, QStringLiteral("utf-8"));
        SaveSignature(QStringLiteral("A"), {}, name, {}, {});
        QTreeWidgetItem* row = ListRows::Add(list, {name});
        ListRows::SelectOnly(list, row);
        if (empty) {
            ListRows::MakeDefault(list, row);
            WriteSignDefault(name);
        }
    }
    showing_ = true;
    ShowSignText({});
    txt_[11]->clear();
    opt_[0]->setChecked(true);
    showing_ = false;
    SetSignMode();
    FocusSignEditor();
    Reconcile(1);
}

// Rows are deleted from the last so the indexes of the rest hold. If the stored default is gone,
// the first row becomes the default; with no rows left the default is cleared.
void frmPubOptions::DeleteSignatures() {
    QTreeWidget* list = lsv_[1];
    if (list->topLevelItemCount() > 0 && !MessageKeys::AskYes(QStringLiteral("DEL_SIGN_PROMPT")))
        return;
    for (int i = list->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        if (!row->isSelected())
            continue;
        SaveSignature(QStringLiteral("D"), row->text(0), {}, {}, {});
        delete row;
    }
    QTreeWidgetItem* first = list->topLevelItem(0);
    if (!first) {
        opt_[0]->setChecked(true);
        ShowSignText({});
        FocusSignEditor();
        WriteSignDefault({});
    } else {
        // The first row is shown before it is selected.
        lsv_ItemClick(1, first);
        ListRows::SelectOnly(list, first);
        const QString byDefault = Mailcore::Options::Shared().psSignOpt[0];
        if (list->findItems(byDefault, Qt::MatchExactly).isEmpty()) {
            ListRows::MakeDefault(list, first);
            WriteSignDefault(first->text(0));
        }
    }
    Reconcile(1);
}

// Asks only when rows exist. The rows are removed from the list before the store is cleared.
void frmPubOptions::ClearSignatures() {
    QTreeWidget* list = lsv_[1];
    if (list->topLevelItemCount() > 0 && !MessageKeys::AskYes(QStringLiteral("CLEAR_SIGN")))
        return;
    list->clear();
    SaveSignature(QStringLiteral("C"), {}, {}, {}, {});
    showing_ = true;
    txt_[11]->clear();
    ShowSignText({});
    opt_[0]->setChecked(true);
    showing_ = false;
    SetSignMode();
    FocusSignEditor();
    WriteSignDefault({});
    Reconcile(1);
}

// Needs a current row that is selected and not already the bold default.
void frmPubOptions::DefaultSignature() {
    QTreeWidget* list = lsv_[1];
    QTreeWidgetItem* row = list->currentItem();
    if (!row || !row->isSelected() || ListRows::IsBold(row))
        return;
    ListRows::MakeDefault(list, row);
    WriteSignDefault(row->text(0));
    Reconcile(1);
}

// Only a single chosen file is taken. Setting the box's text saves the link through txt11_Change.
void frmPubOptions::ChooseLinkedFile() {
    Platform::CommonDialogSeam::Request request;
    request.kind = Platform::CommonDialogSeam::Kind::OpenFile;
    request.owner = this;
    request.title = Mailcore::Tips::GetTip(QStringLiteral("CSF"));
    request.nameFilters = {QStringLiteral("Text Files (*.txt)"),
                           QStringLiteral("HTML Files (*.htm *.html)"),
                           QStringLiteral("All Files (*)")};
    const auto answer = Platform::CommonDialogSeam::Show(request);
    if (answer.accepted && answer.files.size() == 1)
        txt_[11]->setText(answer.files.first());
}

void frmPubOptions::OpenLinkedFile() {
    const QString path = txt_[11]->text();
    // Only a path that exists is opened.
    if (!path.isEmpty() && QFileInfo::exists(path))
        Platform::ProcessLauncher::Open(path);
}

// The macro menu opens only in text mode. Otherwise the message depends on whether any signature
// exists.
void frmPubOptions::PopUpMacros() {
    if (opt_[0]->isChecked()) {
        QPushButton* macro = sbtSign_[7];
        main_.menim()->popup(macro->mapToGlobal(QPoint(macro->width(), macro->height())));
        return;
    }
    MessageKeys::Show(
        Style::Information,
        QLatin1String(lsv_[1]->topLevelItemCount() == 0 ? "NEED_SIGN" : "INSERT_MACRO"));
}

} // namespace Tavrel
