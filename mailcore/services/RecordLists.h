#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Mailcore {

// One row of a list of the options dialog: its columns, the record line it stands for (empty
// for senders) and whether it is the default record's row.
struct ListRow {
    QStringList Columns;
    QString Tag;
    bool Bold = false;
};

// The rows and box entries of the account, proxy and sender lists, computed from the record
// files in file order. Account and proxy defaults are found by their whole line without regard
// to case, the sender default by its two names with case; only the first match is bold.
class RecordLists {
public:
    // Columns host, port, user; a line without a host gives no row.
    static QList<ListRow> ProxyRows(const QString& proxyFile, const QString& defaultProxy);
    // Columns server, port, address.
    static QList<ListRow> AccountRows(const QString& smtpFile, const QString& defaultAccount);
    // The account box: each account's address (field 7), for lines that have one.
    static QStringList AccountEntries(const QString& smtpFile);
    // The account box's text after a reload: the text it showed when that is still an entry,
    // otherwise the default account's address when that is an entry; empty without a default.
    static QString AccountBoxText(const QStringList& entries, const QString& shownBefore,
                                  const QString& defaultAccount);
    // Columns display name, address, remark.
    static QList<ListRow> SenderRows(const QString& sendersFile, const QString& defaultDispName,
                                     const QString& defaultEmailAddr);
    // The sender and reply-receiver boxes: "name <address>", or the address alone when the
    // name is blank.
    static QStringList SenderEntries(const QString& sendersFile);

    // The non-empty lines of a record file split at every Tab.
    static QList<QStringList> Records(const QString& file);
};

} // namespace Mailcore
