// A record file of any bytes read as each of the account, proxy and sender files is read: the
// options dialog's lists and boxes, and the account looked up by its address as a send does.
// links: mailcore
#include "mailcore/services/AccountLookup.h"
#include "mailcore/services/RecordLists.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Mailcore::RecordLists;
    const QString path = Fuzz::WriteFile(QStringLiteral("smtp.dll"), Fuzz::Bytes(data, size));
    const QString line =
        QStringLiteral("smtp.example.org\t25\tN\tY\tuser\tsecret\tMe\tme@example.org");
    RecordLists::AccountRows(path, line);
    const QStringList entries = RecordLists::AccountEntries(path);
    RecordLists::AccountBoxText(entries, entries.value(0), line);
    RecordLists::ProxyRows(path, QStringLiteral("proxy.example.org\t1080\tuser\tsecret"));
    RecordLists::SenderRows(path, QStringLiteral("Me"), QStringLiteral("me@example.org"));
    RecordLists::SenderEntries(path);
    Mailcore::AccountLookup::GetSMTPAccount(path, QStringLiteral("me@example.org"), {});
    Mailcore::AccountLookup::GetSMTPAccount(path, entries.value(entries.size() - 1), {});
    return 0;
}
