/*
 * Writes the valid entries of a recipient box text to a workbook, or to a text file written whole
 * as UTF-8 with CR LF line ends; invalid entries may be collected as leftovers.
 */
#include "mailcore/recipients/RecipientWriter.h"

#include "mailcore/data/AddressCheck.h"
#include "mailcore/recipients/RecipientEntry.h"
#include "mailcore/recipients/RecipientFile.h"
#include "platform/files/AtomicFile.h"
#include "platform/workbook/WorkbookWriter.h"

#include <QList>
#include <QStringList>

namespace Mailcore {

namespace {

// A name as a ".csv" field: a formula-like one after a "'", in quotes when it holds a comma or
// a quote.
QString CsvName(const QString& name) {
    const QString safe = RecipientFile::CsvGuarded(name) ? u'\'' + name : name;
    if (!safe.contains(u',') && !safe.contains(u'"'))
        return safe;
    return u'"' + QString(safe).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

} // namespace

std::optional<RecipientWriter::Entry> RecipientWriter::SplitEntry(const QString& entry) {
    if (!AddressCheck::CheckAddr(entry))
        return std::nullopt;
    // With no "<", AddressOpen gives -1, so p is 0; a "<" at position 0 or 1 also leaves p below
    // 3. Either way the entry is taken as a bare address, named by the part before "@".
    const qsizetype p = RecipientEntry::AddressOpen(entry) + 1;
    if (p < 3) {
        const qsizetype at = entry.indexOf(u'@');
        return Entry{entry.left(at), entry};
    }
    return Entry{RecipientEntry::Unquoted(QStringView(entry).left(p - 2)),
                 entry.mid(p, entry.size() - p - 1)};
}

RecipientWriter::Result RecipientWriter::Write(const QString& path, const QString& text,
                                               QStringList* leftovers) {
    QList<Entry> entries;
    RecipientEntry::Entries(text, [&](QStringView piece) {
        // Trimmed again because Entries passes a lone entry without trimming it after the trailing
        // comma is removed.
        const QString trimmed = piece.trimmed().toString();
        if (const auto entry = SplitEntry(trimmed))
            entries << *entry;
        else if (leftovers && !trimmed.isEmpty())
            *leftovers << trimmed;
        return true;
    });
    if (entries.isEmpty())
        return Result::NothingToWrite;
    if (RecipientFile::IsWorkbook(path)) {
        QList<Platform::SheetRow> rows;
        rows.reserve(entries.size());
        for (const Entry& entry : entries)
            rows.append({entry.Name, entry.Address});
        return Platform::WorkbookWriter::Write(path, rows) ? Result::Written : Result::Failed;
    }
    const QString separator = RecipientFile::WrittenSeparator(path);
    const bool csv = separator == u",";
    QString lines;
    for (const Entry& entry : entries)
        lines += (csv ? CsvName(entry.Name) : RecipientFile::WrittenName(entry.Name)) + separator +
                 entry.Address + QStringLiteral("\r\n");
    return Platform::AtomicFile::Replace(path, lines.toUtf8()) ? Result::Written : Result::Failed;
}

} // namespace Mailcore
