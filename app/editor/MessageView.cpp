#include "app/editor/MessageView.h"

#include "mailcore/sending/SpaceTrim.h"

namespace Tavrel {

using Mailcore::SpaceTrim;
using Mailcore::TemplateData;

MessageView::MessageView(TemplateData fields, QString plainText, QString sourceText,
                         std::optional<RichBodyViews::Body> rich)
    : fields_(std::move(fields)), plainText_(std::move(plainText)),
      sourceText_(std::move(sourceText)), rich_(std::move(rich)) {
    fields_.Content.clear();
}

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

bool MessageView::NothingToSave() const {
    if (!FieldsBlank())
        return false;
    const std::optional<QString> text = BodyText();
    return text && SpaceTrim::IsBlank(*text);
}

bool MessageView::Empty() const {
    if (!NothingToSave())
        return false;
    return Plain() || SpaceTrim::IsBlank(sourceText_);
}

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
