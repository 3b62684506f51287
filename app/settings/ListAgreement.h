#pragma once

class QTreeWidget;

namespace Tavrel {

// Whether a list of the options dialog still shows what its files hold: the same records, the
// bold row on the options file's default, and the loaded option equal to that key. A write
// that failed on the way leaves them apart.
class ListAgreement {
public:
    static bool Accounts(const QTreeWidget* list);
    static bool Proxies(const QTreeWidget* list);
    static bool Senders(const QTreeWidget* list);
    static bool Signatures(const QTreeWidget* list);
};

} // namespace Tavrel
