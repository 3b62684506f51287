#include "mailcore/recipients/RecipientWriter.h"

#include "mailcore/data/AddressCheck.h"
#include "mailcore/recipients/RecipientFile.h"
#include "platform/files/AtomicFile.h"
#include "platform/workbook/WorkbookWriter.h"

#include <QList>
#include <QStringList>

namespace Mailcore {

std::optional<RecipientWriter::Entry> RecipientWriter::SplitEntry(const QString& entry) {
    if (!AddressCheck::CheckAddr(entry))
        return std::nullopt;
    const qsizetype p = entry.indexOf(u'<') + 1;
    if (p < 3) {
        const qsizetype at = entry.indexOf(u'@');
        return Entry{entry.left(at), entry};
    }
    return Entry{entry.left(p - 2), entry.mid(p, entry.size() - p - 1)};
}

RecipientWriter::Result RecipientWriter::Write(const QString& path, const QString& text) {
    QList<Entry> entries;
    for (const QString& piece : text.split(u',')) {
        if (const auto entry = SplitEntry(piece.trimmed()))
            entries << *entry;
    }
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
    QString lines;
    for (const Entry& entry : entries)
        lines += RecipientFile::WrittenName(entry.Name) + separator + entry.Address +
                 QStringLiteral("\r\n");
    return Platform::AtomicFile::Replace(path, lines.toUtf8()) ? Result::Written : Result::Failed;
}

} // namespace Mailcore
