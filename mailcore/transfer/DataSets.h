#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Mailcore {

// One row of the export and import lists: a part of the data folder, given relative to the data
// folder's root and to the root of an export alike.
struct DataSet {
    QString Caption;
    QString RelativePath; // empty for the "All Data" row, which stands for nothing
    bool Folder = false;
};

// The ten rows both lists show, in their order; the runs recognise a row by its caption.
class DataSets {
public:
    static constexpr auto AllData = "All Data";
    static constexpr auto Macros = "Macros";
    static constexpr auto SMTPAccounts = "SMTP Accounts";
    static constexpr auto ProxyServers = "Proxy Servers";

    static const QList<DataSet>& Rows();

    // Nothing ticked, or "All Data" alone: there is nothing to copy.
    static bool NothingChosen(const QStringList& ticked);
};

} // namespace Mailcore
