#include "mailcore/recipients/RecipientReader.h"

#include "mailcore/recipients/RecipientFile.h"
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

qsizetype FindAt(QByteArrayView line) {
    return line.indexOf('@');
}

qsizetype FindAt(QStringView line) {
    return line.indexOf(u'@');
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

// Calls row(name, address) for every line of text, split as the column mode says. The lines
// are views into text; only the name and the address become texts of their own.
template <typename View, typename ToText, typename Row>
void SplitLines(View text, View separator, bool twoColumns, ToText toText, Row row) {
    Platform::LineReader<View> lines(text);
    for (View line; lines.Next(line);) {
        if (twoColumns) {
            const qsizetype at = line.indexOf(separator);
            if (at >= 0)
                row(toText(TrimBlanks(line.first(at))),
                    toText(TrimBlanks(line.sliced(at + separator.size()))));
        } else {
            const qsizetype at = std::max<qsizetype>(FindAt(line), 0);
            row(toText(TrimBlanks(line.first(at))), toText(TrimBlanks(line)));
        }
    }
}

QString NameOfAddress(const QString& address) {
    const qsizetype at = address.indexOf(u'@');
    return at < 0 ? QString() : address.left(at);
}

} // namespace

RecipientReader::RecipientReader(Status status) : status_(std::move(status)) {}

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One read of the file and one pass to find its encoding. ASCII and UTF-8 are split as
    // bytes, so only the names and addresses are ever decoded.
    const QByteArray bytes = file.readAll();
    if (!Platform::TextLimit::LinesFit(bytes)) {
        Platform::TextLimit::Report(path);
        return {};
    }
    const Qpx::Message check;
    QStringList rows;
    const auto row = [&](const QString& name, const QString& address) {
        if (!check.CheckMailAddr(address))
            return;
        if (status_)
            status_(QStringLiteral("Adding ") + name + QStringLiteral(" < ") + address +
                    QStringLiteral(" >..."));
        rows << RecipientFile::CandidateRow(name, address);
    };
    using Kind = Platform::TextEncoding::Kind;
    const Kind kind = Platform::TextEncoding::Detect(bytes);
    if (kind == Kind::Ascii || kind == Kind::Utf8) {
        const QByteArray separatorBytes = separator.toUtf8();
        const QByteArrayView body =
            QByteArrayView(bytes).sliced(Platform::TextEncoding::Utf8BomSize(bytes));
        if (kind == Kind::Ascii)
            SplitLines<QByteArrayView>(
                body, separatorBytes, twoColumns,
                [](QByteArrayView text) { return QString::fromLatin1(text); }, row);
        else
            SplitLines<QByteArrayView>(
                body, separatorBytes, twoColumns,
                [](QByteArrayView text) { return QString::fromUtf8(text); }, row);
    } else {
        const QString text = Platform::TextEncoding::Decode(bytes, kind);
        SplitLines<QStringView>(
            text, separator, twoColumns, [](QStringView text) { return text.toString(); }, row);
    }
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
            const QString name = twoColumns ? row.A : NameOfAddress(address);
            const QString candidate = RecipientFile::CandidateRow(name, address);
            if (status_)
                Say(QStringLiteral("Adding ") + candidate + QStringLiteral("..."));
            read.rows << candidate;
        }
    }
    return read;
}

} // namespace Mailcore
