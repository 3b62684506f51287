#pragma once

class QComboBox;
class QTreeWidget;

namespace Mailcore {

// Fills the account, proxy and sender lists from the data folder's record files and the loaded
// default records. A list or box the caller does not have is passed as null.
class RecordListLoader {
public:
    // The options dialog's proxies list, the default proxy's row bold.
    static void LoadProxyList(QTreeWidget* proxies);
    // The options dialog's accounts list and the main window's account box, always both.
    static void LoadSMTPAccountList(QTreeWidget* accounts, QComboBox* accountBox);
    // Target 0 fills the main window's sender and reply-receiver boxes, 1 the options dialog's
    // senders list; any other target changes nothing.
    static void LoadSenderList(int Target, QTreeWidget* senders, QComboBox* sender,
                               QComboBox* reply);
};

} // namespace Mailcore
