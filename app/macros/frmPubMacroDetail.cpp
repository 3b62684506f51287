/*
 * Edits one line of the macros file for the manager: a name in braces, its text and a category,
 * stored Tab-separated with a trailing U. Add mode appends a line and a row to the manager's list;
 * edit mode rewrites the line that matches the manager's current row and updates that row in
 * place. Both validate first, and a failed write reloads the manager's list from the file.
 */
#include "app/macros/frmPubMacroDetail.h"

#include "app/DialogKeys.h"
#include "app/macros/frmPubMacro.h"
#include "foundation/LineFile.h"
#include "foundation/TxtFile.h"
#include "mailcore/data/InputPrompts.h"
#include "mailcore/data/Tips.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace Tavrel {

namespace {

// Makes a label whose access letter moves the focus to buddy.
QLabel* Caption(QWidget* parent, const QString& text, QWidget* buddy, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    label->setGeometry(geometry);
    return label;
}

const QString Tab = QStringLiteral("\t");

} // namespace

frmPubMacroDetail::frmPubMacroDetail(frmPubMacro& manager)
    : FlatDialog(&manager, QStringLiteral("frmPubMacroDetail"), QStringLiteral("Macro Detail")),
      manager_(manager) {
    // The box starts with bare braces, which validation refuses as no macro.
    txtMacro_ = new QLineEdit(QStringLiteral("{}"), this);
    txtMacro_->setObjectName(QStringLiteral("txtMacro"));
    txtMacro_->setGeometry(FromTwips(1080, 90, 3600, 300));
    txtString_ = new QLineEdit(this);
    txtString_->setObjectName(QStringLiteral("txtString"));
    txtString_->setGeometry(FromTwips(1080, 480, 3600, 300));
    cbbCate_ = new QComboBox(this);
    cbbCate_->setObjectName(QStringLiteral("cbbCate"));
    cbbCate_->addItems({QStringLiteral("My Information"), QStringLiteral("Other Information")});
    cbbCate_->setGeometry(FromTwips(1080, 870, 3600, 315));
    // The labels' access letters only move the focus; none is a key of the dialog.
    Caption(this, QStringLiteral("&Macro"), txtMacro_, FromTwips(90, 135, 900, 195));
    Caption(this, QStringLiteral("T&ext"), txtString_, FromTwips(90, 525, 900, 195));
    Caption(this, QStringLiteral("Ca&tegory"), cbbCate_, FromTwips(90, 915, 900, 195));
    const int top = 1350;
    sbtHelp_ =
        AddButton(QStringLiteral("sbtHelp"), QStringLiteral("Help"), FromTwips(90, top, 780, 360));
    sbtSA_ = AddButton(QStringLiteral("sbtSA"), QStringLiteral("Save && &Add"),
                       FromTwips(1000, top, 1350, 360));
    sbtSC_ = AddButton(QStringLiteral("sbtSC"), QStringLiteral("Save && &Close"),
                       FromTwips(2400, top, 1350, 360));
    sbtClose_ = AddButton(QStringLiteral("sbtClose"), QStringLiteral("Close"),
                          FromTwips(3900, top, 780, 360));
    connect(sbtSA_, &QPushButton::clicked, this, &frmPubMacroDetail::sbtSA_Click);
    connect(sbtSC_, &QPushButton::clicked, this, &frmPubMacroDetail::sbtSC_Click);
    connect(sbtClose_, &QPushButton::clicked, this, &QDialog::reject);
    connect(sbtHelp_, &QPushButton::clicked, this,
            [this] { RequestHelp(QString::fromLatin1(HelpPage)); });
    FitTo(sbtClose_, sbtClose_);
    ApplyTips();
    auto* keys = new DialogKeys(this);
    // F1 clicks Help, while Alt+A and Alt+C call the save handlers directly.
    keys->Add(Qt::Key_F1, Qt::NoModifier, [this] { sbtHelp_->click(); });
    keys->Add(Qt::Key_A, Qt::AltModifier, [this] { sbtSA_Click(); });
    keys->Add(Qt::Key_C, Qt::AltModifier, [this] { sbtSC_Click(); });
}

bool frmPubMacroDetail::AddMode() const {
    // Compares the whole caption, so resetting it to "Add Macro" after a save switches the dialog
    // into add mode.
    return windowTitle() == u"Add Macro";
}

void frmPubMacroDetail::SetCategory(const QString& category) {
    // An unknown category, where findText gives -1, falls back to the first item, My Information.
    cbbCate_->setCurrentIndex(std::max(0, cbbCate_->findText(category)));
}

// A Tab or line break would split the macros file's line: it becomes a blank.
QString frmPubMacroDetail::Name() const {
    return Mailcore::InputPrompts::OneLine(txtMacro_->text()).trimmed();
}

QString frmPubMacroDetail::Text() const {
    return Mailcore::InputPrompts::OneLine(txtString_->text()).trimmed();
}

bool frmPubMacroDetail::ValidateMacro() {
    const QString name = Name();
    // Shows the tip for key and puts the focus back on the name box; for a name that is present
    // but wrong, the name is also selected for retyping.
    const auto refuse = [this](const QString& key, bool selectAll) {
        Inform(key);
        txtMacro_->setFocus();
        if (selectAll)
            txtMacro_->selectAll();
        return false;
    };
    // Both checks use the cleaned, trimmed values, so " {a} " counts as {a}, and empty text or
    // bare braces counts as no macro.
    if (Text().isEmpty() || name == u"{}")
        return refuse(QStringLiteral("NO_MACRO"), false);
    // The name must start with { and end with }, so "a}" or "{a" is refused.
    if (!name.startsWith(u'{') || !name.endsWith(u'}'))
        return refuse(QStringLiteral("ERR_MACRO_DELIMITER"), true);
    QTreeWidget* list = manager_.lsv();
    // A name already in the list is refused, built-in or not, compared with case; in edit mode
    // only the current row may keep its own name.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        if (row->text(0) == name && (AddMode() || row != list->currentItem()))
            return refuse(QStringLiteral("MACRO_EXISTS"), true);
    }
    return true;
}

bool frmPubMacroDetail::SaveMacro() {
    if (!ValidateMacro())
        return false;
    const QString category = cbbCate_->currentText();
    const QStringList fields{Name(), Text(), category};
    // For example {Sig}, "Best regards" and My Information give "{Sig}\tBest regards\tMy
    // Information\tU".
    const QString line = fields.join(Tab) + Tab + u'U';
    const QString& file = manager_.MacrosFile();
    if (AddMode()) {
        if (!Fundal::TxtFile().AppendLine(file, line))
            return Failed(QStringLiteral("SAVE_FAILED"));
        // The new row goes to the end of the list unsorted and without a sample.
        manager_.lsv()->addTopLevelItem(new QTreeWidgetItem(fields));
        return true;
    }
    QTreeWidgetItem* row = manager_.lsv()->currentItem();
    if (!row)
        return false;
    // The old line is rebuilt from the row's columns plus U, so it matches only a user line stored
    // exactly that way.
    const QString old = row->text(0) + Tab + row->text(1) + Tab + row->text(2) + Tab + u'U';
    bool found = false;
    const bool written = Fundal::LineFile::Edit(file, [&](QStringList& lines, qint32) {
        for (QString& stored : lines)
            if (stored == old) {
                stored = line;
                found = true;
            }
        return found;
    });
    if (!written)
        return Failed(QLatin1String(found ? "SAVE_FAILED" : "MACRO_CHANGED"));
    for (int column = 0; column < 3; ++column)
        row->setText(column, fields.at(column));
    return true;
}

bool frmPubMacroDetail::Failed(const QString& key) {
    Exclaim(u'\'' + manager_.MacrosFile() + u"' " + Mailcore::Tips::GetTip(key));
    manager_.LoadMacroList(); // what is stored now
    return false;
}

void frmPubMacroDetail::sbtSA_Click() {
    if (!SaveMacro())
        return;
    // After a save the form is reset and the caption set to Add Macro, so the next save appends
    // even when this one was an edit.
    txtMacro_->setText(QStringLiteral("{}"));
    txtString_->clear();
    SetCategory(QStringLiteral("My Information"));
    setWindowTitle(QStringLiteral("Add Macro"));
    txtMacro_->setFocus();
}

void frmPubMacroDetail::sbtSC_Click() {
    // The dialog stays open when validation or the write fails.
    if (SaveMacro())
        accept();
}

bool frmPubMacroDetail::eventFilter(QObject* watched, QEvent* event) {
    // Select-all on focus: typing replaces the box's text.
    if (event->type() == QEvent::FocusIn && (watched == txtMacro_ || watched == txtString_)) {
        auto* box = static_cast<QLineEdit*>(watched);
        // The selection is deferred to the event loop, so it runs after the box has handled the
        // focus change itself.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    }
    return FlatDialog::eventFilter(watched, event);
}

} // namespace Tavrel
