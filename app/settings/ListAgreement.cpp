/*
 * Checks that an options list matches its stored state by turning the shown rows, and the rows
 * rebuilt from the record files, into sorted lists of comparable texts. Each check also requires
 * the loaded option to equal the default key read from the options file, and that key is passed in
 * when the rows are rebuilt. Tags, which hold the record lines, count only for accounts and
 * proxies.
 */
#include "app/settings/ListAgreement.h"

#include "app/settings/ListRows.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/services/RecordLists.h"
#include "mailcore/services/SignatureStore.h"
#include "mailcore/widgets/ListApplier.h"

#include <QTreeWidget>

#include <algorithm>

namespace Tavrel {

namespace {

// One comparable text per row; the order of rows does not count, since a header click sorts.
QStringList Shown(const QTreeWidget* list, bool withTag) {
    // Each row becomes its columns joined by one separator, then a second separator, the tag when
    // asked for, and '*' for the bold row or '-' otherwise.
    QStringList rows;
    for (const QTreeWidgetItem* row : ListRows::All(list))
        rows << ListRows::Columns(row).join(u'\x1f') + u'\x1e' +
                    (withTag ? Mailcore::ListApplier::Tag(row) : QString()) +
                    (ListRows::IsBold(row) ? u'*' : u'-');
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Builds the same texts from the file rows, so the two sorted lists can be compared with ==.
QStringList Stored(const QList<Mailcore::ListRow>& fileRows, bool withTag) {
    QStringList rows;
    for (const Mailcore::ListRow& row : fileRows)
        rows << row.Columns.join(u'\x1f') + u'\x1e' + (withTag ? row.Tag : QString()) +
                    (row.Bold ? u'*' : u'-');
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString Key(const char* section, const char* key) {
    return Mailcore::Options::ReadKey(QLatin1String(section), QLatin1String(key));
}

} // namespace

bool ListAgreement::Accounts(const QTreeWidget* list) {
    // The default is read from the options file itself, not from the loaded options, so a stale
    // loaded value fails the check.
    const QString stored = Key("SMTP Account", "Default");
    return Mailcore::Options::Shared().psSMTPOpt[0] == stored &&
           Shown(list, true) == Stored(Mailcore::RecordLists::AccountRows(
                                           Mailcore::DataFolders::Paths().psSMTPFile, stored),
                                       true);
}

bool ListAgreement::Proxies(const QTreeWidget* list) {
    const QString stored = Key("Proxy Server", "Default");
    return Mailcore::Options::Shared().psProxyOpt[1] == stored &&
           Shown(list, true) == Stored(Mailcore::RecordLists::ProxyRows(
                                           Mailcore::DataFolders::Paths().psProxyFile, stored),
                                       true);
}

bool ListAgreement::Senders(const QTreeWidget* list) {
    const QString name = Key("Sender", "Default.DispName");
    const QString address = Key("Sender", "Default.EmailAddr");
    // Senders compare the name and the address separately, and their rows carry no tag.
    const Qpx::Contact& loaded = *Mailcore::Options::Shared().pDefaultSender;
    return loaded.DispName() == name && loaded.EmailAddr() == address &&
           Shown(list, false) ==
               Stored(Mailcore::RecordLists::SenderRows(
                          Mailcore::DataFolders::Paths().psSendersFile, name, address),
                      false);
}

bool ListAgreement::Signatures(const QTreeWidget* list) {
    const QString stored = Key("Signature", "Default");
    const auto& paths = Mailcore::DataFolders::Paths();
    const Mailcore::SignatureListData data =
        Mailcore::SignatureStore(paths.psSignsPath, paths.psSignsFile).LoadSignatureList(stored);
    QList<Mailcore::ListRow> rows;
    // Signature rows have one column and no tag, and the row at the index BoldRow names is bold.
    for (int i = 0; i < data.Names.size(); ++i)
        rows << Mailcore::ListRow{{data.Names[i]}, {}, i == data.BoldRow};
    return Mailcore::Options::Shared().psSignOpt[0] == stored &&
           Shown(list, false) == Stored(rows, false);
}

} // namespace Tavrel
