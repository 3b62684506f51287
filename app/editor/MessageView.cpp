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

namespace Tavrel {

using Mailcore::SpaceTrim;
using Mailcore::TemplateData;

MessageView::MessageView(const MainControls& controls, const MainMenus& menus,
                         std::optional<RichBodyViews::Body> rich)
    : controls_(controls), menus_(menus), rich_(std::move(rich)) {}

bool MessageView::Plain() const {
    return controls_.opt[9]->isChecked();
}

std::optional<QString> MessageView::Body() const {
    if (Plain())
        return controls_.utbContent->Text();
    if (!rich_)
        return std::nullopt;
    return rich_->Html;
}

std::optional<QString> MessageView::BodyText() const {
    if (Plain())
        return controls_.utbContent->Text();
    return rich_ ? rich_->Text : std::nullopt;
}

QString MessageView::NoAnswerText(const QString& consequence) {
    return QStringLiteral("The editor did not answer: %1").arg(consequence);
}

bool MessageView::FieldsBlank() const {
    for (const QLineEdit* box : controls_.txt)
        if (!SpaceTrim::IsBlank(box->text()))
            return false;
    return SpaceTrim::IsBlank(controls_.utbSubject->Text());
}

bool MessageView::NothingToSave() const {
    if (!FieldsBlank())
        return false;
    const std::optional<QString> text = BodyText();
    return text && SpaceTrim::IsBlank(*text);
}

bool MessageView::Empty() const {
    if (!NothingToSave())
        return false;
    return Plain() || SpaceTrim::IsBlank(controls_.utbSource->Text());
}

std::optional<TemplateData> MessageView::Template() const {
    const std::optional<QString> body = Body();
    if (!body)
        return std::nullopt;
    TemplateData data;
    const auto checked = [this](const char* key) {
        return menus_.Item(QLatin1String(key))->isChecked();
    };
    data.Exists = true;
    data.Account = SpaceTrim::Trim(controls_.cbb[6]->currentText());
    data.ActualSender = controls_.opt[0]->isChecked();
    data.Sender = controls_.cbb[0]->currentText();
    data.ActualReply = controls_.opt[2]->isChecked();
    data.ReplyReceiver = controls_.cbb[1]->currentText();
    data.To = controls_.txt[0]->text();
    data.CC = controls_.txt[1]->text();
    data.BCC = controls_.txt[2]->text();
    data.Subject = controls_.utbSubject->Text();
    for (int i = 0; i < controls_.lsv0->count(); ++i)
        data.AttachmentPaths << controls_.lsv0->item(i)->data(Qt::UserRole).toString();
    data.ActualDate = controls_.opt[4]->isChecked();
    data.DateValue = static_cast<const QDateEdit*>(controls_.dtp[0])->date();
    data.TimeValue = static_cast<const QTimeEdit*>(controls_.dtp[1])->time();
    data.PlainText = Plain();
    QStringList entries;
    for (int i = 0; i < controls_.cbb[3]->count(); ++i)
        entries << controls_.cbb[3]->itemText(i);
    data.Encoding = Mailcore::MessageFields::CharSetFor(controls_.cbb[2]->currentText(), entries);
    data.MsgPriority = checked("menosh(0)")   ? TemplateData::Priority::High
                       : checked("menosh(1)") ? TemplateData::Priority::Normal
                                              : TemplateData::Priority::Low;
    data.OneByOne = checked("menfb");
    data.Receipt = checked("mentr");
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
