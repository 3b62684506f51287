#include "mailcore/recipients/RecipientReader.h"

#include "mailcore/recipients/RecipientFile.h"
#include "platform/files/StoredFile.h"
#include "platform/text/LineReader.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextLimit.h"
#include "platform/workbook/WorkbookReader.h"
#include "smtp/Message.h"

#include <QFile>

namespace Mailcore {

namespace {

bool IsBlank(char c) {
    return c == ' ';
}

bool IsBlank(QChar c) {
    return c == u' ';
}

bool IsQuote(char c) {
    return c == '"';
}

bool IsQuote(QChar c) {
    return c == u'"';
}

// Without spaces (not Tabs) at both ends.
template <typename View> View TrimBlanks(View text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// The text between a field's enclosing quotes, with each doubled quote read as one.
QString Unquoted(QString inner) {
    return inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

// A field as the user's program wrote it: a whole field in quotes loses them.
template <typename View, typename ToText> QString FieldText(View field, ToText toText) {
    if (field.size() >= 2 && IsQuote(field.front()) && IsQuote(field.back()))
        return Unquoted(toText(field.sliced(1, field.size() - 2)));
    return toText(field);
}

// A quoted name longer than this is left out and named: it is most likely a stray quote that
// took the lines after it into the name.
constexpr qsizetype MaxQuotedName = 1024;

// Positions in the text of a quoted name: its quotes and the separator after it.
struct QuotedName {
    qsizetype open;
    qsizetype close;
    qsizetype separator;
};

// A line that starts with a quoted name as spreadsheet programs write it: a quote, the name
// ("" for a quote; separators and line breaks are part of it), a quote, blanks and the
// separator. Anything else is read as plain text. The name ends at its first lone quote, so
// each search stops at the next quote of the text.
template <typename View>
std::optional<QuotedName> FindQuotedName(View text, View line, View separator) {
    const qsizetype lineStart = line.data() - text.data();
    qsizetype open = lineStart;
    while (open < lineStart + line.size() && IsBlank(text[open]))
        ++open;
    if (open == lineStart + line.size() || !IsQuote(text[open]))
        return std::nullopt;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (!IsQuote(text[i]))
            continue;
        if (i + 1 < text.size() && IsQuote(text[i + 1])) {
            ++i;
            continue;
        }
        qsizetype at = i + 1;
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        if (!text.sliced(at).startsWith(separator))
            return std::nullopt;
        return QuotedName{open, i, at};
    }
    return std::nullopt;
}

// What the lines of a two-column text held.
struct Split {
    bool anyLine = false;      // a line that is not blank
    bool anySeparator = false; // a line that held the separator
};

// The separator other than expected that the most lines hold; empty when none does.
QString SeemingSeparator(const QString& text, const QString& expected) {
    QString seeming;
    qsizetype most = 0;
    for (const QStringView candidate : {u"\t", u";", u",", u"|", u":"}) {
        if (candidate == expected)
            continue;
        qsizetype count = 0;
        Platform::LineReader<QStringView> lines(text);
        for (QStringView line; lines.Next(line);)
            count += line.contains(candidate) ? 1 : 0;
        if (count > most) {
            most = count;
            seeming = candidate.toString();
        }
    }
    return seeming;
}

// A name read from a file as a recipient box holds it: on one line, quoted where it must be.
QString BoxName(const QString& name) {
    return RecipientFile::BoxName(RecipientFile::OneLineName(name));
}

QString NameOfAddress(const QString& address) {
    const qsizetype at = address.indexOf(u'@');
    return at < 0 ? QString() : address.left(at);
}

// Calls row(name, address, tooLong) for every line of text, split as the column mode says;
// row answers whether the address is one. The lines are views into text; only the name and
// the address become texts of their own.
template <typename View, typename ToText, typename Row>
Split SplitLines(View text, View separator, bool twoColumns, ToText toText, Row row) {
    Split split;
    Platform::LineReader<View> lines(text);
    for (View line; lines.Next(line);) {
        if (!twoColumns) {
            const QString address = FieldText(TrimBlanks(line), toText);
            row(NameOfAddress(address), address, false);
            continue;
        }
        split.anyLine = split.anyLine || !TrimBlanks(line).isEmpty();
        if (const auto quoted = FindQuotedName(text, line, separator)) {
            // The lines its quotes hold belong to the name; the address ends its last line.
            Platform::LineReader<View> after = lines;
            View last = line;
            while (after.Position() <= quoted->separator && after.Next(last)) {
            }
            const qsizetype from = quoted->separator + separator.size();
            const qsizetype end = last.data() - text.data() + last.size();
            const QString name =
                Unquoted(toText(text.sliced(quoted->open + 1, quoted->close - quoted->open - 1)));
            const bool read = row(TrimBlanks(QStringView(name)).toString(),
                                  FieldText(TrimBlanks(text.sliced(from, end - from)), toText),
                                  quoted->close - quoted->open - 1 > MaxQuotedName);
            // A quote that pairs with one on a later line and leaves no address was a stray
            // one: the lines are then read one by one, so none goes unseen.
            if (read || last.data() == line.data()) {
                split.anySeparator = true;
                lines = after;
                continue;
            }
        }
        const qsizetype at = line.indexOf(separator);
        if (at < 0)
            continue;
        split.anySeparator = true;
        row(toText(TrimBlanks(line.first(at))),
            FieldText(TrimBlanks(line.sliced(at + separator.size())), toText), false);
    }
    return split;
}

// The text without its lines over the limit, every other line ended by LF; each line left out
// is told.
QString WithoutLongLines(QStringView text, const RecipientReader::LongLine& told) {
    constexpr qsizetype Shown = 60;
    QString kept;
    kept.reserve(text.size());
    Platform::LineReader<QStringView> lines(text);
    qsizetype number = 0;
    for (QStringView line; lines.Next(line);) {
        ++number;
        if (line.size() <= Platform::TextLimit::MaxLineBytes) {
            kept += line;
            kept += u'\n';
        } else if (told) {
            told(number, line.first(Shown).toString());
        }
    }
    return kept;
}

} // namespace

RecipientReader::RecipientReader(Status status, Refused refused, Unsplit unsplit, LongLine longLine)
    : status_(std::move(status)), refused_(std::move(refused)), unsplit_(std::move(unsplit)),
      longLine_(std::move(longLine)) {}

void RecipientReader::Say(const QString& text) const {
    if (status_)
        status_(text);
}

QStringList RecipientReader::Read(const QString& path, const QString& columnMode,
                                  const QString& separator, const AskSheets& ask) const {
    if (RecipientFile::IsWorkbook(path))
        return ReadWorkbook(path, columnMode, ask);
    return ReadText(path, columnMode, separator);
}

QStringList RecipientReader::ReadText(const QString& path, const QString& columnMode,
                                      const QString& separator) const {
    const bool twoColumns = columnMode == u"2";
    if (twoColumns && separator.isEmpty())
        return {};
    // The user's file, of any size; but a pipe or device named here is refused, never waited on.
    QFile file;
    if (!Platform::StoredFile::Open(path, Platform::StoredFile::Kind::Copied, file))
        return {};
    // One read of the file and one pass to find its encoding. ASCII and UTF-8 are split as
    // bytes, so only the names and addresses are ever decoded.
    const QByteArray bytes = file.readAll();
    const Qpx::Message check;
    const bool csv = RecipientFile::Extension(path) == u".csv";
    QStringList rows;
    const auto row = [&](const QString& field, const QString& address, bool tooLong) {
        const QString read = csv ? RecipientFile::CsvNameRead(field) : field;
        if (!check.CheckMailAddr(address))
            return false;
        if (tooLong) {
            constexpr qsizetype Shown = 60;
            if (refused_)
                refused_(RecipientFile::OneLineName(read).left(Shown) + QStringLiteral("... <") +
                         address + u'>');
            return true;
        }
        const QString name = BoxName(read);
        if (status_)
            status_(QStringLiteral("Adding ") + name + QStringLiteral(" < ") + address +
                    QStringLiteral(" >..."));
        rows << RecipientFile::CandidateRow(name, address);
        return true;
    };
    using Kind = Platform::TextEncoding::Kind;
    const Kind kind = Platform::TextEncoding::Detect(bytes);
    Split split;
    if (!Platform::TextLimit::LinesFit(bytes)) {
        // Rare: the lines over the limit are cut out of the decoded text.
        const QString text =
            WithoutLongLines(Platform::TextEncoding::Decode(bytes, kind), longLine_);
        split = SplitLines<QStringView>(
            text, separator, twoColumns, [](QStringView text) { return text.toString(); }, row);
    } else if (kind == Kind::Ascii || kind == Kind::Utf8) {
        const QByteArray separatorBytes = separator.toUtf8();
        const QByteArrayView body =
            QByteArrayView(bytes).sliced(Platform::TextEncoding::Utf8BomSize(bytes));
        if (kind == Kind::Ascii)
            split = SplitLines<QByteArrayView>(
                body, separatorBytes, twoColumns,
                [](QByteArrayView text) { return QString::fromLatin1(text); }, row);
        else
            split = SplitLines<QByteArrayView>(
                body, separatorBytes, twoColumns,
                [](QByteArrayView text) { return QString::fromUtf8(text); }, row);
    } else {
        const QString text = Platform::TextEncoding::Decode(bytes, kind);
        split = SplitLines<QStringView>(
            text, separator, twoColumns, [](QStringView text) { return text.toString(); }, row);
    }
    if (twoColumns && split.anyLine && !split.anySeparator && unsplit_)
        unsplit_(SeemingSeparator(Platform::TextEncoding::Decode(bytes, kind), separator));
    return rows;
}

QStringList RecipientReader::ReadWorkbook(const QString& path, const QString& columnMode,
                                          const AskSheets& ask) const {
    SayOpening(path);
    const auto workbook = Platform::WorkbookReader::Open(path);
    if (!workbook)
        return {};
    return ReadSheets(*workbook, columnMode, ask).rows;
}

void RecipientReader::SayOpening(const QString& path) const {
    Say(QStringLiteral("Connecting to the Excel application..."));
    Say(QStringLiteral("Opening '") + path + QStringLiteral("'..."));
}

WorkbookRows RecipientReader::ReadSheets(const Platform::WorkbookReader& workbook,
                                         const QString& columnMode, const AskSheets& ask) const {
    const QStringList names = workbook.SheetNames();
    SheetChoice choice{SheetChoice::Kind::All, {}};
    if (names.size() >= 2)
        choice = ask ? ask(names) : SheetChoice{};
    if (choice.kind == SheetChoice::Kind::Stop)
        return {};
    const bool twoColumns = columnMode == u"2";
    const Qpx::Message check;
    WorkbookRows read;
    for (int i = 0; i < names.size(); ++i) {
        if (choice.kind == SheetChoice::Kind::Chosen && !choice.names.contains(names.at(i)))
            continue;
        Say(QStringLiteral("Processing sheet '") + names.at(i) + QStringLiteral("'..."));
        const auto sheetRows = workbook.Rows(i);
        if (!sheetRows) {
            read.unreadable << names.at(i);
            continue;
        }
        for (const Platform::SheetRow& row : *sheetRows) {
            const QString& address = twoColumns ? row.B : row.A;
            if (!check.CheckMailAddr(address))
                continue;
            const QString candidate = RecipientFile::CandidateRow(
                BoxName(twoColumns ? row.A : NameOfAddress(address)), address);
            if (status_)
                Say(QStringLiteral("Adding ") + candidate + QStringLiteral("..."));
            read.rows << candidate;
        }
    }
    return read;
}

} // namespace Mailcore
