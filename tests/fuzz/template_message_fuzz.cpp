// A template's head and content files of any bytes (the input split at its first NUL byte),
// made into the outgoing message as the scheduler's send does: both read together, the message
// built from them (recipients, sender, date, type, character set, priority, receipt, Base64
// subject), macros replaced, and the whole message written as MIME. The stored attachments are
// left out: they name files outside the input.
// links: tavrels_core
#include "mailcore/services/MacroExpander.h"
#include "mailcore/services/MacroStore.h"
#include "scheduler/TemplateMessage.h"
#include "smtp/MimeWriter.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString macros =
        Fuzz::WriteFile(QStringLiteral("macros.dll"),
                        Mailcore::MacroStore::DefaultLines().join(QStringLiteral("\r\n")).toUtf8());
    const QByteArray bytes = Fuzz::Bytes(data, size);
    const qsizetype split = bytes.indexOf('\0');
    Fuzz::WriteFile(QStringLiteral("head_T.dll"), split < 0 ? bytes : bytes.left(split));
    Fuzz::WriteFile(QStringLiteral("content_T.dll"),
                    split < 0 ? QByteArray() : bytes.mid(split + 1));
    auto stored = Mailcore::TemplateReader(Fuzz::Folder()).ReadStored(QStringLiteral("T"));
    if (!stored)
        return 0;
    stored->Head.SetValue(QStringLiteral("Head"), QStringLiteral("Attachments"), {});
    const Tavrels::Clock clock;
    auto built = Tavrels::TemplateMessage::BuildTemplateMessage(
        *stored, Fuzz::Folder(),
        QStringLiteral("127.0.0.1\t25\tN\tN\t\t\tMe\tme@example.org\tMe\tme@example.org"),
        Mailcore::SendLog(), clock);
    Mailcore::MacroExpander(macros).ReplaceMacros(built.Msg);
    Qpx::MimeWriter(
        built.Msg, [](const QByteArray&) { return true; }, [](int) {})
        .Write();
    return 0;
}
