/*
 * Takes a snapshot of the message from the main window's controls and menus into a TemplateData
 * when constructed. The body is taken separately: the plain text at once, or the rich body passed
 * in, which may be absent when the editor gave none. Body readers return nothing while a rich body
 * is missing. Template and Fields build on Body, so none of them produce a message without one.
 * The blank tests build on each other: FieldsBlank, then NothingToSave adds the body text, then
 * Empty adds the HTML source box.
 */
#include "app/editor/MessageView.h"

#include "app/shell/MainControls.h"
#include "app/shell/MainMenus.h"
#include "mailcore/sending/SpaceTrim.h"
#include "unitext/UniText.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>

#include <QRadioButton>
#include <QTimeEdit>
#include <utility>

namespace Tavrel {

using Mailcore::SpaceTrim;
using Mailcore::TemplateData;

namespace {

TemplateData FieldsOf(const MainControls& controls, const MainMenus& menus) {
    TemplateData data;
    const auto checked = [&menus](const char* key) {
        return menus.Item(QLatin1String(key))->isChecked();
    };
    data.Exists = true;
    // Only the account is trimmed; the sender, reply and address fields keep their spaces.
    data.Account = SpaceTrim::Trim(controls.cbb[6]->currentText());
    data.ActualSender = controls.opt[0]->isChecked();
    data.Sender = controls.cbb[0]->currentText();
    data.ActualReply = controls.opt[2]->isChecked();
    data.ReplyReceiver = controls.cbb[1]->currentText();
    data.To = controls.txt[0]->text();
    data.CC = controls.txt[1]->text();
    data.BCC = controls.txt[2]->text();
    data.Subject = controls.utbSubject->Text();
    for (int i = 0; i < controls.lsv0->count(); ++i)
        data.AttachmentPaths << controls.lsv0->item(i)->data(Qt::UserRole).toString();
    data.ActualDate = controls.opt[4]->isChecked();
    data.DateValue = static_cast<const QDateEdit*>(controls.dtp[0])->date();
    data.TimeValue = static_cast<const QTimeEdit*>(controls.dtp[1])->time();
    data.PlainText = controls.opt[9]->isChecked();
    QStringList entries;
    for (int i = 0; i < controls.cbb[3]->count(); ++i)
        entries << controls.cbb[3]->itemText(i);
    // The character set is looked up from the chosen name among all of the list's entries.
    data.Encoding = Mailcore::MessageFields::CharSetFor(controls.cbb[2]->currentText(), entries);
    // If menu item 0 is checked, the priority is High; otherwise, if item 1 is checked, it is
    // Normal; with neither checked, it is Low.
    data.MsgPriority = checked("menosh(0)")   ? TemplateData::Priority::High
                       : checked("menosh(1)") ? TemplateData::Priority::Normal
                                              : TemplateData::Priority::Low;
    data.OneByOne = checked("menfb");
    data.Receipt = checked("mentr");
    return data;
}

} // namespace

MessageView::MessageView(const MainControls& controls, const MainMenus& menus, QString sourceText,
                         std::optional<RichBodyViews::Body> rich)
    : fields_(FieldsOf(controls, menus)), rich_(std::move(rich)) {
    // Only the body for the current mode is kept: the plain box's text, or the rich body's source
    // text. The other stays empty.
    if (fields_.PlainText)
        plainText_ = controls.utbContent->Text();
    else
        sourceText_ = std::move(sourceText);
}

// Copies every field, so the snapshot stays as it was when the command was given and only the body
// changes.
MessageView MessageView::WithBody(std::optional<RichBodyViews::Body> rich) const {
    MessageView view(*this);
    view.rich_ = std::move(rich);
    return view;
}

std::optional<QString> MessageView::Body() const {
    if (Plain())
        return plainText_;
    if (!rich_)
        return std::nullopt;
    return rich_->Html;
}

// A plain body is its own text; a rich body gives the reader's text that was read together with
// its HTML.
std::optional<QString> MessageView::BodyText() const {
    if (Plain())
        return plainText_;
    return rich_ ? rich_->Text : std::nullopt;
}

QString MessageView::NoAnswerText(const QString& consequence) {
    return QStringLiteral("The editor did not answer: %1").arg(consequence);
}

bool MessageView::FieldsBlank() const {
    for (const QString* box : {&fields_.To, &fields_.CC, &fields_.BCC})
        if (!SpaceTrim::IsBlank(*box))
            return false;
    return SpaceTrim::IsBlank(fields_.Subject);
}

// A missing body text counts as not blank, so a body that could not be read is never treated as
// nothing to save.
bool MessageView::NothingToSave() const {
    if (!FieldsBlank())
        return false;
    const std::optional<QString> text = BodyText();
    return text && SpaceTrim::IsBlank(*text);
}

bool MessageView::Empty() const {
    if (!NothingToSave())
        return false;
    // A plain body needs nothing more. A rich body also needs a blank source box, which is checked
    // only here because sourceText_ is filled only for a rich body.
    return Plain() || SpaceTrim::IsBlank(sourceText_);
}

// Without a body there is no template, so nothing is sent or saved from a failed read.
std::optional<TemplateData> MessageView::Template() const {
    const std::optional<QString> body = Body();
    if (!body)
        return std::nullopt;
    TemplateData data = fields_;
    data.Content = *body;
    return data;
}

std::optional<Mailcore::MessageFields> MessageView::Fields() const {
    const std::optional<TemplateData> data = Template();
    if (!data)
        return std::nullopt;
    return Mailcore::MessageFields::FromTemplate(*data);
}

} // namespace Tavrel
