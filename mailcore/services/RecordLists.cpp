/*
 * Turns the Tab-separated record files into rows and box entries for the options dialog lists.
 * Rows takes the requested columns from each record. For accounts and proxies it keeps the
 * rejoined line as the Tag, which MarkLine compares with the default line to bold one row.
 */
#include "mailcore/services/RecordLists.h"

#include "mailcore/schedule/LineFile.h"

namespace Mailcore {

namespace {

// An index out of range gives the empty text, so a short record still fills every column.
QString Field(const QStringList& fields, int index) {
    return fields.value(index);
}

// A row of the given fields, for records that have the first of them.
QList<ListRow> Rows(const QString& file, std::initializer_list<int> columns, bool tagged) {
    QList<ListRow> rows;
    for (const QStringList& fields : RecordLists::Records(file)) {
        // Only the first requested column must exist. For example, proxy columns {1, 2, 4} need
        // two fields, and any missing later fields become empty columns.
        if (fields.size() <= *columns.begin())
            continue;
        ListRow row;
        for (int column : columns)
            row.Columns << Field(fields, column);
        if (tagged)
            row.Tag = fields.join(u'\t');
        rows << row;
    }
    return rows;
}

void MarkLine(QList<ListRow>& rows, const QString& defaultLine) {
    // An empty default bolds no row. Otherwise, the first row whose line matches, ignoring case,
    // is bolded.
    if (defaultLine.isEmpty())
        return;
    for (ListRow& row : rows) {
        if (row.Tag.toLower() == defaultLine.toLower()) {
            row.Bold = true;
            return;
        }
    }
}

} // namespace

QList<QStringList> RecordLists::Records(const QString& file) {
    QList<QStringList> records;
    // A file that cannot be read gives no records.
    for (const QString& line : LineFile::Read(file).value_or(QStringList()))
        if (!line.isEmpty())
            records << line.split(u'\t');
    return records;
}

QList<ListRow> RecordLists::ProxyRows(const QString& proxyFile, const QString& defaultProxy) {
    QList<ListRow> rows = Rows(proxyFile, {1, 2, 4}, true);
    MarkLine(rows, defaultProxy);
    return rows;
}

QList<ListRow> RecordLists::AccountRows(const QString& smtpFile, const QString& defaultAccount) {
    QList<ListRow> rows = Rows(smtpFile, {0, 1, 7}, true);
    MarkLine(rows, defaultAccount);
    return rows;
}

QStringList RecordLists::AccountEntries(const QString& smtpFile) {
    QStringList entries;
    for (const QStringList& fields : Records(smtpFile)) {
        if (fields.size() > 7)
            entries << fields[7];
    }
    return entries;
}

QString RecordLists::AccountBoxText(const QStringList& entries, const QString& shownBefore,
                                    const QString& defaultAccount) {
    if (defaultAccount.isEmpty())
        return {};
    if (!shownBefore.isEmpty() && entries.contains(shownBefore))
        return shownBefore;
    const QString address = defaultAccount.section(u'\t', 7, 7);
    return entries.contains(address) ? address : QString();
}

QList<ListRow> RecordLists::SenderRows(const QString& sendersFile, const QString& defaultDispName,
                                       const QString& defaultEmailAddr) {
    QList<ListRow> rows = Rows(sendersFile, {0, 1, 2}, false);
    // Columns 0 and 1 always exist here, since Rows fills every requested column.
    if (defaultDispName.isEmpty() && defaultEmailAddr.isEmpty())
        return rows;
    for (ListRow& row : rows) {
        if (row.Columns[0] == defaultDispName && row.Columns[1] == defaultEmailAddr) {
            row.Bold = true;
            break;
        }
    }
    return rows;
}

QStringList RecordLists::SenderEntries(const QString& sendersFile) {
    QStringList entries;
    for (const QStringList& fields : Records(sendersFile)) {
        // Split always yields at least one field. A record without a Tab therefore gives its whole
        // text as the name and an empty address.
        const QString name = fields[0];
        const QString address = Field(fields, 1);
        entries << (name.trimmed().isEmpty() ? address : name + " <" + address + u'>');
    }
    return entries;
}

} // namespace Mailcore
