#pragma once

#include "app/editor/RichBodyViews.h"
#include "mailcore/sending/MessageFields.h"
#include "mailcore/services/TemplateData.h"

#include <QString>

#include <optional>

namespace Tavrel {

class MainMenus;
struct MainControls;

// The message as the main window's controls hold it at one moment, read in this one place: for
// a template, for the send and for the blank tests of saving, the save question and printing.
// A copy of the fields, so a command that waits for the rich body keeps the message it was
// given whatever the window shows by the time the body comes.
class MessageView {
public:
    // sourceText: the rich body's HTML source text (RichBodyViews::SourceText). rich: the rich
    // body as read from its views, nothing when it could not be read (yet).
    MessageView(const MainControls& controls, const MainMenus& menus, QString sourceText,
                std::optional<RichBodyViews::Body> rich);

    // The same fields with the rich body as read later.
    MessageView WithBody(std::optional<RichBodyViews::Body> rich) const;

    bool Plain() const { return fields_.PlainText; }
    // The plain body's text, or the rich body's whole document as its current view holds it.
    // Nothing while the rich body's editor does not answer.
    std::optional<QString> Body() const;
    // The text a reader sees of the body; nothing likewise.
    std::optional<QString> BodyText() const;

    // To, CC, BCC and the subject blank, and the body's text blank too. A body the editor did
    // not give counts as not blank.
    bool NothingToSave() const;
    // The same, where a rich body counts as blank only while the HTML source box is blank too.
    bool Empty() const;

    // Every field; the attachments as the list holds them. Nothing without the body.
    std::optional<Mailcore::TemplateData> Template() const;
    std::optional<Mailcore::MessageFields> Fields() const;

    // What the user is told when the body could not be read, with what came of it.
    static QString NoAnswerText(const QString& consequence);

private:
    bool FieldsBlank() const;

    // Every field but the body's.
    Mailcore::TemplateData fields_;
    QString plainText_;
    QString sourceText_;
    std::optional<RichBodyViews::Body> rich_;
};

} // namespace Tavrel
