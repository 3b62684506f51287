// A macros file of any bytes (the input's part before its first NUL byte) as the macro menu
// and the merge read it: the menu loaded, the missing built-in lines topped up, and the rest of
// the input expanded as a subject and as a plain and an HTML content for one recipient.
// links: mailcore
#include "mailcore/services/MacroExpander.h"
#include "mailcore/services/MacroStore.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = Fuzz::Bytes(data, size);
    const qsizetype split = bytes.indexOf('\0');
    const QString path =
        Fuzz::WriteFile(QStringLiteral("macros.dll"), split < 0 ? bytes : bytes.left(split));
    const QString text = split < 0 ? QString() : QString::fromUtf8(bytes.mid(split + 1));
    const Mailcore::MacroStore store(path);
    store.LoadMacroMenu();
    const Mailcore::MacroExpander expander(
        path, [] { return QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59)); });
    const Mailcore::MacroExpander::Recipient anna{QStringLiteral("Anna Maria Berg"),
                                                  QStringLiteral("anna@example.org")};
    for (const bool html : {false, true}) {
        QString subject = text;
        QString content = text;
        expander.Expand(subject, content, html, anna);
    }
    store.TopUp();
    store.LoadMacroMenu();
    return 0;
}
