/*
 * Loads the record files named in DataFolders::Paths into the options dialog's lists and the main
 * window's boxes. RecordLists computes the rows and entries, with the defaults taken from
 * Options::Shared; ListApplier and BoxApplier put them in.
 */
#include "mailcore/widgets/RecordListLoader.h"

#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/services/RecordLists.h"
#include "mailcore/widgets/BoxApplier.h"
#include "mailcore/widgets/ListApplier.h"

namespace Mailcore {

void RecordListLoader::LoadProxyList(QTreeWidget* proxies) {
    ListApplier::Apply(proxies, RecordLists::ProxyRows(DataFolders::Paths().psProxyFile,
                                                       Options::Shared().psProxyOpt[1]));
}

void RecordListLoader::LoadSMTPAccountList(QTreeWidget* accounts, QComboBox* accountBox) {
    const QString& file = DataFolders::Paths().psSMTPFile;
    const QString& defaultAccount = Options::Shared().psSMTPOpt[0];
    ListApplier::Apply(accounts, RecordLists::AccountRows(file, defaultAccount));
    // The same default account marks the bold row and picks the box's fallback text.
    BoxApplier::ApplyAccountBox(accountBox, RecordLists::AccountEntries(file), defaultAccount);
}

void RecordListLoader::LoadSenderList(int Target, QTreeWidget* senders, QComboBox* sender,
                                      QComboBox* reply) {
    const QString& file = DataFolders::Paths().psSendersFile;
    // Target 0 fills only the sender and reply boxes and Target 1 only the senders list; any other
    // value does nothing.
    if (Target == 0) {
        BoxApplier::ApplySenderBoxes(sender, reply, RecordLists::SenderEntries(file));
    } else if (Target == 1) {
        // Target 1 needs pDefaultSender to point to a contact; its name and address pick the
        // default row.
        const Qpx::Contact& byDefault = *Options::Shared().pDefaultSender;
        ListApplier::Apply(
            senders, RecordLists::SenderRows(file, byDefault.DispName(), byDefault.EmailAddr()));
    }
}

} // namespace Mailcore
