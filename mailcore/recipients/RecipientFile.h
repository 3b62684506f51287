#pragma once

#include <QString>

namespace Mailcore {

// A user's own recipient list: its kind follows from the extension alone.
class RecipientFile {
public:
    // From the last "." to the end, lower-cased; empty without a ".".
    static QString Extension(const QString& path);
    static bool IsWorkbook(const QString& path);
    // The separator a file of this name is read with in two-column mode: Tab for ".txt", ","
    // for ".csv"; empty for a workbook or any other name, whose separator the user names.
    static QString KnownSeparator(const QString& path);
    // The separator of a written text file: "," for ".csv", Tab for every other text file.
    static QString WrittenSeparator(const QString& path);
    // The candidate row of one recipient: name, " <", address, ">"; without a name, the bare
    // address.
    static QString CandidateRow(const QString& name, const QString& address);
    // A name as a text file holds it: one that starts with a quote is put in quotes, its own
    // doubled, so that it is not read back as a quoted field without them.
    static QString WrittenName(const QString& name);
    // Whether a name goes into a ".csv" after a "'": a spreadsheet would read it as a formula
    // (it begins with "=", "+", "-" or "@"), or it would lose a "'" of its own when read back
    // (it is such a name behind one or more "'").
    static bool CsvGuarded(const QString& name);
    // A name read from a ".csv": without the "'" written before a guarded name.
    static QString CsvNameRead(const QString& name);
    // A recipient box is one line: each line break (CR LF as one), Tab and other control
    // character of a name read from a file becomes a space.
    static QString OneLineName(const QString& name);
    // The name as a recipient box holds it: in double quotes, a backslash before each quote
    // and backslash, when it holds "," (which separates entries) or "<" (which opens the
    // address), or stands wholly in quotes of its own (which a box would take away); else as
    // it stands.
    static QString BoxName(const QString& name);
};

} // namespace Mailcore
