/*
 * Copies the main window's controls and menu ticks into the fields a send takes. Controls are read
 * by index and menu items by name. Each recipient box is folded into one line.
 */
#include "app/sending/WindowFields.h"

#include "app/editor/AttachmentList.h"
#include "app/shell/frmPubMain.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimeEdit>

namespace Tavrel {

namespace {

QString OneLine(QString text) {
    // Built once. \r\n is matched first, so a CRLF becomes one blank, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // "a@x\nb@y" becomes "a@x b@y".
    return text.replace(lineBreak, QStringLiteral(" "));
}

bool Checked(const frmPubMain& main, const char* item) {
    return main.Menus().Item(QLatin1String(item))->isChecked();
}

} // namespace

Mailcore::MessageFields WindowFields(frmPubMain& main) {
    MainControls& c = main.Controls();
    Mailcore::MessageFields fields;
    fields.Account = c.cbb[6]->currentText();
    fields.Sender = c.cbb[0]->currentText();
    fields.ReplyTo = c.cbb[1]->currentText();
    fields.To = OneLine(c.txt[0]->toPlainText());
    fields.CC = OneLine(c.txt[1]->toPlainText());
    fields.BCC = OneLine(c.txt[2]->toPlainText());
    fields.ActualDate = c.opt[4]->isChecked();
    // The dtp entries are taken as a date edit and a time edit.
    fields.DateValue = static_cast<QDateEdit*>(c.dtp[0])->date();
    fields.TimeValue = static_cast<QTimeEdit*>(c.dtp[1])->time();
    fields.PlainText = c.opt[9]->isChecked();
    fields.CharSet =
        Mailcore::MessageFields::CharSetFor(c.cbb[2]->currentText(), main.CharsetEntries());
    using Priority = Mailcore::MessageFields::Priority;
    // The first of menosh(0) and menosh(1) that is ticked sets the priority; neither ticked gives
    // Low.
    fields.MsgPriority = Checked(main, "menosh(0)")   ? Priority::High
                         : Checked(main, "menosh(1)") ? Priority::Normal
                                                      : Priority::Low;
    fields.Receipt = Checked(main, "mentr");
    fields.OneByOne = Checked(main, "menfb");
    // The attachment paths come through AttachmentList over lsv0.
    fields.Attachments = AttachmentList(c.lsv0).Paths();
    return fields;
}

} // namespace Tavrel
