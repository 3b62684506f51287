/*
 * Reads the main window's current controls and menu checks into a TemplateData, then packs it with
 * the message body into a MessageView. The fields come from fixed indexes in MainControls and from
 * menu items looked up by key. Take picks the body by the plain-text option: the plain text box
 * for a plain message, otherwise the given source text and rich body.
 */
#include "app/shell/WindowMessage.h"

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

namespace {

TemplateData FieldsOf(const MainControls& controls, const MainMenus& menus) {
    TemplateData data;
    // Looks a menu item up by its key; the key has to name an existing item.
    const auto checked = [&menus](const char* key) {
        return menus.Item(QLatin1String(key))->isChecked();
    };
    data.Exists = true;
    // Only the account is trimmed; the sender, reply and address fields are kept as typed.
    data.Account = SpaceTrim::Trim(controls.cbb[6]->currentText());
    data.ActualSender = controls.opt[0]->isChecked();
    data.Sender = controls.cbb[0]->currentText();
    data.ActualReply = controls.opt[2]->isChecked();
    data.ReplyReceiver = controls.cbb[1]->currentText();
    data.To = controls.txt[0]->text();
    data.CC = controls.txt[1]->text();
    data.BCC = controls.txt[2]->text();
    data.Subject = controls.utbSubject->Text();
    // Each list item holds the attachment's path in its UserRole data, which need not match its
    // shown text.
    for (int i = 0; i < controls.lsv0->count(); ++i)
        data.AttachmentPaths << controls.lsv0->item(i)->data(Qt::UserRole).toString();
    data.ActualDate = controls.opt[4]->isChecked();
    // These casts require dtp[0] to be a QDateEdit and dtp[1] a QTimeEdit.
    data.DateValue = static_cast<const QDateEdit*>(controls.dtp[0])->date();
    data.TimeValue = static_cast<const QTimeEdit*>(controls.dtp[1])->time();
    data.PlainText = controls.opt[9]->isChecked();
    QStringList entries;
    for (int i = 0; i < controls.cbb[3]->count(); ++i)
        entries << controls.cbb[3]->itemText(i);
    // The character set is chosen from cbb[2]'s current text among all of cbb[3]'s entries.
    data.Encoding = Mailcore::MessageFields::CharSetFor(controls.cbb[2]->currentText(), entries);
    // menosh(0) wins over menosh(1), and with neither checked the priority is Low.
    data.MsgPriority = checked("menosh(0)")   ? TemplateData::Priority::High
                       : checked("menosh(1)") ? TemplateData::Priority::Normal
                                              : TemplateData::Priority::Low;
    data.OneByOne = checked("menfb");
    data.Receipt = checked("mentr");
    return data;
}

} // namespace

MessageView WindowMessage::Take(const MainControls& controls, const MainMenus& menus,
                                const QString& sourceText,
                                std::optional<RichBodyViews::Body> rich) {
    TemplateData fields = FieldsOf(controls, menus);
    const bool plain = fields.PlainText;
    // Only one body text is filled: a plain message carries the text box and an empty source,
    // while a rich one carries an empty plain text and sourceText.
    return MessageView(std::move(fields), plain ? controls.utbContent->Text() : QString(),
                       plain ? QString() : sourceText, std::move(rich));
}

} // namespace Tavrel
