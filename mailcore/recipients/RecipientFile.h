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
    // A recipient box is one line: each line break (CR LF as one), Tab and other control
    // character of a name read from a file becomes a space.
    static QString OneLineName(const QString& name);
    // Whether a recipient box can hold the name: "," separates its entries and "<" starts the
    // address, so a name with either would break its entry apart.
    static bool BoxHolds(const QString& name);
};

} // namespace Mailcore
