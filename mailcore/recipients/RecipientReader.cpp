#include "mailcore/recipients/RecipientReader.h"

#include "foundation/TxtFile.h"
#include "mailcore/recipients/RecipientFile.h"
#include "platform/workbook/WorkbookReader.h"
#include "smtp/Message.h"

#include <QRegularExpression>

namespace Mailcore {

namespace {

QString TrimBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin).toString();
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
    const Qpx::Message check;
    QStringList rows;
    const QString text = Fundal::TxtFile().AutoRead(path);
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    for (const QStringView line : QStringView(text).split(lineEnd)) {
        QString name;
        QString address;
        if (twoColumns) {
            const qsizetype at = line.indexOf(separator);
            if (at < 0)
                continue;
            name = TrimBlanks(line.left(at));
            address = TrimBlanks(line.mid(at + separator.size()));
        } else {
            address = TrimBlanks(line);
            name = TrimBlanks(line.left(std::max<qsizetype>(line.indexOf(u'@'), 0)));
        }
        if (!check.CheckMailAddr(address))
            continue;
        Say(QStringLiteral("Adding ") + name + QStringLiteral(" < ") + address +
            QStringLiteral(" >..."));
        rows << RecipientFile::CandidateRow(name, address);
    }
    return rows;
}

QStringList RecipientReader::ReadWorkbook(const QString& path, const QString& columnMode,
                                          const AskSheets& ask) const {
    const QString connecting = QStringLiteral("Connecting to the Excel application...");
    const QString opening = QStringLiteral("Opening '") + path + QStringLiteral("'...");
    Say(connecting);
    Say(opening);
    auto workbook = Platform::WorkbookReader::Open(path);
    if (!workbook)
        return {};
    const QStringList names = workbook->SheetNames();
    SheetChoice choice{SheetChoice::Kind::All, {}};
    if (names.size() >= 2)
        choice = ask ? ask(names) : SheetChoice{};
    if (choice.kind == SheetChoice::Kind::Stop)
        return {};
    // The workbook is opened afresh for reading: the user may have looked at it meanwhile.
    workbook.reset();
    Say(connecting);
    Say(opening);
    workbook = Platform::WorkbookReader::Open(path);
    if (!workbook)
        return {};
    const bool twoColumns = columnMode == u"2";
    const Qpx::Message check;
    QStringList rows;
    const QStringList sheets = workbook->SheetNames();
    for (int i = 0; i < sheets.size(); ++i) {
        if (choice.kind == SheetChoice::Kind::Chosen && !choice.names.contains(sheets.at(i)))
            continue;
        Say(QStringLiteral("Processing sheet '") + sheets.at(i) + QStringLiteral("'..."));
        const auto sheetRows = workbook->Rows(i);
        if (!sheetRows)
            continue;
        for (const Platform::SheetRow& row : *sheetRows) {
            const QString& address = twoColumns ? row.B : row.A;
            if (!check.CheckMailAddr(address))
                continue;
            const QString name = twoColumns ? row.A : NameOfAddress(address);
            const QString candidate = RecipientFile::CandidateRow(name, address);
            Say(QStringLiteral("Adding ") + candidate + QStringLiteral("..."));
            rows << candidate;
        }
    }
    return rows;
}

} // namespace Mailcore
