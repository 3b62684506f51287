#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Mailcore {

// Writes the recipients of a message into a recipient file: two columns, name and address,
// in the order they stand. A text file is UTF-8 without a byte order mark, CR LF after every
// line; ".xls" and ".xlsx" become a workbook. The new file replaces the old one only once it
// is complete, and only when an entry was written.
class RecipientWriter {
public:
    enum class Result { Written, NothingToWrite, Failed };

    struct Entry {
        QString Name;
        QString Address;
    };

    // One message entry, trimmed: a bare address (the name is the part before "@") or a name,
    // a blank and the address in angle brackets, a name in double quotes without them; nothing
    // when it fails the entry check.
    static std::optional<Entry> SplitEntry(const QString& entry);

    // text: entries as the send takes them from a recipient box. Each entry that fails the
    // check, blank ones aside, goes into leftovers. In a ".csv" a name a spreadsheet would take
    // for a formula (it begins with "=", "+", "-" or "@") is written after a "'".
    static Result Write(const QString& path, const QString& text, QStringList* leftovers = nullptr);
};

} // namespace Mailcore
