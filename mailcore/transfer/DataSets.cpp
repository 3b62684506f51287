/*
 * Holds the fixed table of rows shared by the export and import lists, and the test for an empty
 * choice.
 */
#include "mailcore/transfer/DataSets.h"

namespace Mailcore {

const QList<DataSet>& DataSets::Rows() {
    // Built once on first call and shared afterwards. The import walks the rows in this order, and
    // All Data comes first with no path.
    static const QList<DataSet> rows{
        {QString::fromLatin1(AllData), QString(), false},
        {QStringLiteral("Templates (Includes Schedule)"), QStringLiteral("data/templates"), true},
        {QString::fromLatin1(Macros), QStringLiteral("data/macros.dll"), false},
        {QStringLiteral("Input Prompt"), QStringLiteral("data/prompts.dll"), false},
        {QString::fromLatin1(SMTPAccounts), QStringLiteral("data/smtp.dll"), false},
        {QString::fromLatin1(ProxyServers), QStringLiteral("data/proxy.dll"), false},
        {QStringLiteral("Custom Senders/Reply Receivers"), QStringLiteral("data/senders.dll"),
         false},
        {QStringLiteral("Signatures"), QStringLiteral("data/signs"), true},
        {QStringLiteral("Settings"), QStringLiteral("data/options.dll"), false},
        {QStringLiteral("Sending Logs"), QStringLiteral("logs"), true},
    };
    return rows;
}

bool DataSets::NothingChosen(const QStringList& ticked) {
    // Ticking All Data alone counts as nothing: {"All Data"} gives true, while {"All Data",
    // "Macros"} gives false.
    return ticked.isEmpty() || (ticked.size() == 1 && ticked.front() == QLatin1String(AllData));
}

} // namespace Mailcore
