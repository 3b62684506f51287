#pragma once

#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace Tavrel {

class HtmlEditor;

// Printing the message body: a plain body on the default printer without a dialog, a rich one
// through the print dialog. Tests put a PDF printer in place of the default one and answer the
// dialog.
class MessagePrinter {
public:
    // The default printer, or none when the system has no printer.
    using PrinterSource = std::function<std::unique_ptr<QPrinter>()>;
    // The print dialog: true when the user chose to print.
    using PrintDialog = std::function<bool(QPrinter& printer, QWidget* parent)>;

    // Empty functions restore the real printer and dialog.
    static void SetPrinterSource(PrinterSource source);
    static void SetPrintDialog(PrintDialog dialog);

    // The text as it stands, blank lines kept, in the printer's default font; the job is
    // ended at once. False when there is no default printer or the job failed.
    static bool PrintPlain(const QString& text);
    // False when the user cancelled the dialog; else the editor prints, and done tells whether
    // the job went through.
    static bool PrintRich(HtmlEditor& editor, QWidget* parent,
                          std::function<void(bool printed)> done = {});
};

} // namespace Tavrel
