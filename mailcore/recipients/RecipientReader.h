#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Platform {
class WorkbookReader;
}

namespace Mailcore {

// Which worksheets of a workbook to read.
struct SheetChoice {
    enum class Kind { Stop, All, Chosen };
    Kind kind = Kind::Stop;
    QStringList names; // Chosen: whole names, compared exactly
};

// What the worksheets of a workbook gave.
struct WorkbookRows {
    QStringList rows;
    QStringList unreadable; // chosen worksheets that could not be read, by name
};

// Reads a recipient file into candidate rows (name, " <", address, ">", or the bare address
// without a name), in reading order, reporting each step as a status text. Rows whose address
// is not valid are skipped. A name's line breaks become spaces, and a name that holds "," or
// "<" goes into the row in double quotes, as a recipient box holds it. In two-column text a
// name in quotes, as spreadsheet programs write it, may hold the separator and line breaks;
// one over 1,024 characters is left out and handed to the refused hook, cut short.
class RecipientReader {
public:
    using Status = std::function<void(const QString& text)>;
    // The row left out, as name, " <", address and ">".
    using Refused = std::function<void(const QString& row)>;
    // A two-column text file of which no line held the separator: the separator its lines
    // seem to hold instead (Tab, ";", ",", "|" or ":"), or empty.
    using Unsplit = std::function<void(const QString& seeming)>;
    // Asked only for a workbook of two or more worksheets, with their names in order.
    using AskSheets = std::function<SheetChoice(const QStringList& names)>;
    // A text line over Platform::TextLimit::MaxLineBytes characters, left out: its number
    // (from 1) and its first characters.
    using LongLine = std::function<void(qsizetype number, const QString& start)>;

    explicit RecipientReader(Status status = {}, Refused refused = {}, Unsplit unsplit = {},
                             LongLine longLine = {});

    // columnMode "1": the whole line or cell is the address; "2": name, separator, address
    // (column A and B in a workbook). The kind follows the extension; separator is used only
    // for two-column text.
    QStringList Read(const QString& path, const QString& columnMode, const QString& separator,
                     const AskSheets& ask) const;

    // A text file: byte order mark, else UTF-8, else Windows-1252; a line ends at CR LF, CR or
    // LF. A line above Platform::TextLimit::MaxLineBytes is left out and told; the others are
    // read.
    QStringList ReadText(const QString& path, const QString& columnMode,
                         const QString& separator) const;
    // The workbook is read once, by the reader program, while the caller waits.
    QStringList ReadWorkbook(const QString& path, const QString& columnMode,
                             const AskSheets& ask) const;
    // The statuses before a workbook is opened.
    void SayOpening(const QString& path) const;
    // The rows of a workbook already read: the sheets are asked for here.
    WorkbookRows ReadSheets(const Platform::WorkbookReader& workbook, const QString& columnMode,
                            const AskSheets& ask) const;

private:
    void Say(const QString& text) const;

    Status status_;
    Refused refused_;
    Unsplit unsplit_;
    LongLine longLine_;
};

} // namespace Mailcore
