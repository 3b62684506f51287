// The signatures tab's editor: a multi-line Unicode text box.
#include "app/settings/frmPubOptions.h"

#include "unitext/UniText.h"

namespace Tavrel {

namespace {

// The colour values EnableSignEditor gives BackColor: the first while the editor is enabled, the
// second while it is disabled.
constexpr quint32 WindowColour = 0x80000005;
constexpr quint32 ButtonFaceColour = 0x8000000F;

} // namespace

// Creates utbSign_, which every other sign-editor method here dereferences, so this must run
// first. Each Change goes to utbSign_Change, which saves the text as it is typed.
QWidget* frmPubOptions::CreateSignEditor(QWidget* page) {
    utbSign_ = new Lumitext::UniText(page);
    utbSign_->setObjectName(QStringLiteral("utbSign"));
    utbSign_->InitProperties();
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
    // A selection from 0 to the text's length covers the whole text.
    utbSign_->SetSel(0, utbSign_->Text().size());
    utbSign_->setFocus();
}

} // namespace Tavrel
