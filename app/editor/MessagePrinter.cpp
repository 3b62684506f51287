/*
 * Prints the message body: plain text on the default printer, and rich HTML through a print
 * dialog. The printer and the dialog come from replaceable functions held in function-local
 * statics. When a function is empty, the system default printer or QPrintDialog is used instead.
 */
#include "app/editor/MessagePrinter.h"

#include "app/editor/HtmlEditor.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

namespace Tavrel {

namespace {

// A function-local static made on first use; SetPrinterSource assigns to this same object.
MessagePrinter::PrinterSource& Source() {
    static MessagePrinter::PrinterSource source;
    return source;
}

MessagePrinter::PrintDialog& Dialog() {
    static MessagePrinter::PrintDialog dialog;
    return dialog;
}

std::unique_ptr<QPrinter> DefaultPrinter() {
    if (Source())
        return Source()();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info);
}

bool AskPrinter(QPrinter& printer, QWidget* parent) {
    if (Dialog())
        return Dialog()(printer, parent);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

void MessagePrinter::SetPrinterSource(PrinterSource source) {
    Source() = std::move(source);
}

void MessagePrinter::SetPrintDialog(PrintDialog dialog) {
    Dialog() = std::move(dialog);
}

bool MessagePrinter::PrintPlain(const QString& text) {
    const auto printer = DefaultPrinter();
    if (!printer)
        return false;
    QTextDocument document;
    document.setPlainText(text);
    document.print(printer.get());
    // The document prints before print returns, so the printer's state afterwards tells whether
    // the job failed.
    return printer->printerState() != QPrinter::Error;
}

bool MessagePrinter::PrintRich(HtmlEditor& editor, QWidget* parent,
                               std::function<void(bool printed)> done) {
    // Shared, because the editor's print may end after this call returns and must keep the printer
    // alive until then.
    auto printer = std::make_shared<QPrinter>();
    if (!AskPrinter(*printer, parent))
        return false;
    // The wrapper lets the caller pass an empty done.
    editor.Print(printer, [done = std::move(done)](bool printed) {
        if (done)
            done(printed);
    });
    return true;
}

} // namespace Tavrel
