// The signatures tab's editor: a multi-line Unicode text box.
#include "app/settings/frmPubOptions.h"

#if __has_include("unitext/UniText.h")
#include "unitext/UniText.h"

namespace Tavrel {

namespace {

constexpr qint32 WindowColour = qint32(0x80000005);
constexpr qint32 ButtonFaceColour = qint32(0x8000000F);

} // namespace

QWidget* frmPubOptions::CreateSignEditor(QWidget* page) {
    utbSign_ = new Lumitext::UniText(page);
    utbSign_->setObjectName(QStringLiteral("utbSign"));
    utbSign_->MultiLine(true);
    connect(utbSign_, &Lumitext::UniText::Change, this, &frmPubOptions::utbSign_Change);
    return utbSign_;
}

QString frmPubOptions::SignText() const {
    return utbSign_->Text();
}

void frmPubOptions::ShowSignText(const QString& text) {
    utbSign_->Text(text);
}

void frmPubOptions::EnableSignEditor(bool enabled) {
    utbSign_->Enabled(enabled);
    utbSign_->BackColor(enabled ? WindowColour : ButtonFaceColour);
}

void frmPubOptions::FocusSignEditor() {
    utbSign_->setFocus();
}

void frmPubOptions::SelectAllSignText() {
    utbSign_->SetSel(0, utbSign_->Text().size());
    utbSign_->setFocus();
}

void frmPubOptions::InsertIntoSign(const QString& text) {
    utbSign_->SelText(text);
    utbSign_->setFocus();
}

} // namespace Tavrel

#else
// Until the Unicode text box library is part of the build the tab has no editor.
namespace Tavrel {

QWidget* frmPubOptions::CreateSignEditor(QWidget*) {
    return nullptr;
}

QString frmPubOptions::SignText() const {
    return {};
}

void frmPubOptions::ShowSignText(const QString&) {}
void frmPubOptions::EnableSignEditor(bool) {}
void frmPubOptions::FocusSignEditor() {}
void frmPubOptions::SelectAllSignText() {}
void frmPubOptions::InsertIntoSign(const QString&) {}

} // namespace Tavrel
#endif
