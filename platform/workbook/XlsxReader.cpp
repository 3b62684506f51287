/*
 * Reads an .xlsx archive into its worksheet names and the text of columns A and B of each row.
 * Load follows the package relationships to the workbook part, reads its sheets and 1904 flag,
 * then keeps the styles' number formats and the shared strings in members that Rows uses. Rows
 * streams one sheet part afresh on each call and turns shared-string indexes, Booleans and numbers
 * into shown text. All XML goes through Next and ZipPart, so a DTD, broken XML or a passed cap
 * fails the load or the sheet, though in styles it only leaves numbers plain.
 */
#include "platform/workbook/XlsxReader.h"

#include "platform/workbook/CellText.h"
#include "platform/workbook/NumberFormat.h"
#include "platform/workbook/ZipPart.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zip.h>

namespace Platform {

namespace {

constexpr auto OfficeDocument = "/officeDocument";
constexpr auto WorksheetType = "/worksheet";
constexpr auto SharedStringsType = "/sharedStrings";
constexpr auto StylesType = "/styles";

// The parts a relationships file names, by id, with their types; targets resolved against
// the folder of the part they belong to.
struct Relationship {
    QString Type;
    QString Target;
};

// Reads the next token; a document type declaration is refused, so no entity is ever expanded.
bool Next(QXmlStreamReader& xml) {
    xml.readNext();
    if (xml.tokenType() == QXmlStreamReader::DTD)
        xml.raiseError(QStringLiteral("document type declarations are not read"));
    // False at the end of input and on any error, the refused DTD included, so every loop on Next
    // stops there; callers tell the two apart with hasError.
    return !xml.atEnd() && !xml.hasError();
}

// A leading '/' names a path from the archive root; otherwise target joins folder, and cleanPath
// folds '..': folder 'xl' with 'worksheets/../styles.xml' gives 'xl/styles.xml'.
QString Resolve(const QString& folder, const QString& target) {
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(folder.isEmpty() ? target : folder + u'/' + target);
}

QString FolderOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

// 'xl/workbook.xml' gives 'xl/_rels/workbook.xml.rels'; a root part 'book.xml' gives
// '_rels/book.xml.rels'.
QString RelsOf(const QString& part) {
    const QString folder = FolderOf(part);
    const QString name = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") + name +
           QStringLiteral(".rels");
}

std::optional<QHash<QString, Relationship>> Relationships(ZipPart& part, const QString& folder) {
    QHash<QString, Relationship> found;
    QXmlStreamReader xml(&part);
    while (Next(xml)) {
        if (xml.isStartElement() && xml.name() == u"Relationship") {
            const auto attributes = xml.attributes();
            found.insert(attributes.value(QLatin1String("Id")).toString(),
                         {attributes.value(QLatin1String("Type")).toString(),
                          Resolve(folder, attributes.value(QLatin1String("Target")).toString())});
        }
    }
    // A part stopped at its cap just ends the stream, which the XML reader need not count as an
    // error, so Failed is checked too.
    if (xml.hasError() || part.Failed())
        return std::nullopt;
    return found;
}

// A cell text as Excel means it: a character XML cannot carry (a CR, another control
// character) is written "_xHHHH_", and a "_" that would read as the start of one "_x005F_".
QString Unescaped(const QString& text) {
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype done = 0;
    // Text between matches is copied as it stands, and matches never overlap: '_x005F_x000D_'
    // yields '_' and then the literal 'x000D_', so the result reads '_x000D_'.
    for (auto matches = escape.globalMatch(text); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        out += QStringView(text).sliced(done, match.capturedStart() - done);
        out += QChar(match.capturedView(1).toUShort(nullptr, 16));
        done = match.capturedEnd();
    }
    return out + QStringView(text).sliced(done);
}

// The text of the element the reader stands on, from its <t> descendants; phonetic runs are
// left out.
bool RunText(QXmlStreamReader& xml, QString& text) {
    int phonetic = 0;
    // The element the reader stands on is depth 1; the loop ends at its matching end element.
    int depth = 1;
    while (depth > 0 && Next(xml)) {
        if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0) {
                // readElementText leaves the reader past </t>, an end the loop never sees, so
                // depth is lowered here instead.
                text += Unescaped(xml.readElementText());
                if (xml.hasError())
                    return false;
                --depth;
            }
        } else if (xml.isEndElement()) {
            --depth;
            if (xml.name() == u"rPh")
                --phonetic;
        }
    }
    return !xml.hasError();
}

// Column number (A = 1) and row of a reference such as "B12"; 0 for a part that is missing.
std::pair<int, int> CellRef(QStringView ref) {
    // Letters fold base 26: 'B12' gives column 2 and row 12, 'AB' gives 1 * 26 + 2 = 28. The loop
    // stops once column reaches 20000, so the int cannot overflow and the letters left over make
    // toInt fail, giving row 0.
    int column = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter() && column < 20000; ++i)
        column = column * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
    bool ok = false;
    const int row = ref.mid(i).toInt(&ok);
    return {column, ok ? row : 0};
}

} // namespace

std::unique_ptr<WorkbookReader> XlsxReader::Open(const QString& path, WorkbookLimits limits) {
    int error = 0;
    zip* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return nullptr;
    // The reader owns the archive from here, so a failed Load discards it through the destructor.
    std::unique_ptr<XlsxReader> reader(new XlsxReader(archive, limits));
    if (!reader->Load())
        return nullptr;
    return reader;
}

XlsxReader::XlsxReader(zip* archive, WorkbookLimits limits) : archive_(archive), limits_(limits) {}

XlsxReader::~XlsxReader() {
    zip_discard(archive_);
}

QStringList XlsxReader::SheetNames() const {
    QStringList names;
    for (const Sheet& sheet : sheets_)
        names << sheet.Name;
    return names;
}

std::unique_ptr<ZipPart> XlsxReader::Part(const QString& name) const {
    return ZipPart::Open(archive_, name, limits_.PartBytes, limits_.TextBytes);
}

bool XlsxReader::Load() {
    QString workbook = QStringLiteral("xl/workbook.xml");
    // Without a root relationships part the conventional path is used; a present but unreadable
    // one fails the load.
    if (const auto rootRels = Part(QStringLiteral("_rels/.rels"))) {
        const auto rels = Relationships(*rootRels, QString());
        if (!rels)
            return false;
        for (const Relationship& rel : *rels) {
            if (rel.Type.endsWith(QLatin1String(OfficeDocument)))
                workbook = rel.Target;
        }
    }
    const auto workbookPart = Part(workbook);
    const auto relsPart = Part(RelsOf(workbook));
    if (!workbookPart || !relsPart)
        return false;
    const auto rels = Relationships(*relsPart, FolderOf(workbook));
    if (!rels)
        return false;
    QXmlStreamReader xml(workbookPart.get());
    while (Next(xml)) {
        if (xml.isStartElement() && xml.name() == u"workbookPr") {
            const auto value = xml.attributes().value(QLatin1String("date1904"));
            date1904_ = value == u"1" || value == u"true";
        }
        if (!xml.isStartElement() || xml.name() != u"sheet")
            continue;
        const auto attributes = xml.attributes();
        QString id;
        // The relationship id is an attribute named 'id' that carries a prefix, as r:id does; an
        // unprefixed id is ignored.
        for (const auto& attribute : attributes) {
            if (attribute.name() == u"id" && !attribute.prefix().isEmpty())
                id = attribute.value().toString();
        }
        const auto rel = rels->constFind(id);
        // Sheets without a worksheet relationship are left out, so sheet numbers count worksheets
        // only.
        if (rel != rels->constEnd() && rel->Type.endsWith(QLatin1String(WorksheetType)))
            sheets_.append({attributes.value(QLatin1String("name")).toString(), rel->Target});
    }
    if (xml.hasError() || workbookPart->Failed())
        return false;
    for (const Relationship& rel : *rels) {
        if (rel.Type.endsWith(QLatin1String(StylesType)))
            LoadStyles(rel.Target);
    }
    // The first shared-strings relationship met decides the result; with none, shared_ stays empty
    // and every 's' cell reads empty.
    for (const Relationship& rel : *rels) {
        if (rel.Type.endsWith(QLatin1String(SharedStringsType)))
            return LoadSharedStrings(rel.Target);
    }
    return true;
}

// The format code of every cell style, by the style's index. Styles that cannot be read leave
// every number plain.
void XlsxReader::LoadStyles(const QString& part) {
    const auto bytes = Part(part);
    if (!bytes)
        return;
    QHash<int, QString> custom;
    QList<int> ids;
    bool cellStyles = false;
    QXmlStreamReader xml(bytes.get());
    while (Next(xml)) {
        // The end of cellXfs is tested before the start-element filter below, which would skip it;
        // xf elements elsewhere are ignored.
        if (xml.isEndElement() && xml.name() == u"cellXfs")
            cellStyles = false;
        if (!xml.isStartElement())
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == u"numFmt")
            custom.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                          attributes.value(QLatin1String("formatCode")).toString());
        else if (xml.name() == u"cellXfs")
            cellStyles = true;
        else if (cellStyles && xml.name() == u"xf")
            ids << attributes.value(QLatin1String("numFmtId")).toInt();
    }
    if (xml.hasError() || bytes->Failed())
        return;
    // A custom numFmt overrides the built-in code with the same id; the position in formats_ is
    // the style index a cell's s attribute names.
    for (const int id : ids)
        formats_ << custom.value(id, NumberFormat::BuiltIn(id));
}

bool XlsxReader::LoadSharedStrings(const QString& part) {
    const auto bytes = Part(part);
    if (!bytes)
        return false;
    QXmlStreamReader xml(bytes.get());
    while (Next(xml)) {
        if (xml.isStartElement() && xml.name() == u"si") {
            QString text;
            if (!RunText(xml, text))
                return false;
            shared_.append(text);
        }
    }
    return !xml.hasError() && !bytes->Failed();
}

QString XlsxReader::Shown(const QString& value, QStringView style) const {
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return value;
    // A missing s attribute reads as style 0; an index past formats_ gives an empty code and the
    // plain number.
    const QString code = formats_.value(style.toInt());
    if (!code.isEmpty()) {
        if (const auto shown = NumberFormat::Show(number, code, date1904_))
            return *shown;
    }
    return CellText::Number(number);
}

std::optional<QList<SheetRow>> XlsxReader::Rows(int sheet) const {
    if (sheet < 0 || sheet >= sheets_.size())
        return std::nullopt;
    const auto bytes = Part(sheets_.at(sheet).Part);
    if (!bytes)
        return std::nullopt;
    QList<SheetRow> rows;
    int row = 0;
    int column = 0;
    QXmlStreamReader xml(bytes.get());
    while (Next(xml)) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            const auto r = xml.attributes().value(QLatin1String("r"));
            // A row without r follows the previous one: after row 3, an unnumbered row is 4.
            row = r.isEmpty() ? row + 1 : r.toInt();
            column = 0;
            continue;
        }
        if (xml.name() != u"c")
            continue;
        const auto attributes = xml.attributes();
        const auto [refColumn, refRow] = CellRef(attributes.value(QLatin1String("r")));
        // A cell without a usable column follows the previous cell in its row; a reference's row
        // overrides the row element's.
        column = refColumn > 0 ? refColumn : column + 1;
        if (refRow > 0)
            row = refRow;
        // A row number below 1 or past the row cap fails the whole sheet rather than being
        // skipped.
        if (row < 1 || row > limits_.Rows)
            return std::nullopt;
        const QString type = attributes.value(QLatin1String("t")).toString();
        QString text;
        QString value;
        // Walks to the cell's end: v and is are consumed whole by their readers, so only other
        // children, such as f, raise depth.
        int depth = 1;
        while (depth > 0 && Next(xml)) {
            if (xml.isStartElement()) {
                if (xml.name() == u"v") {
                    value = xml.readElementText();
                } else if (xml.name() == u"is") {
                    if (!RunText(xml, text))
                        return std::nullopt;
                } else {
                    ++depth;
                }
            } else if (xml.isEndElement()) {
                --depth;
            }
        }
        if (xml.hasError())
            return std::nullopt;
        // Rows grow before the column test, so a row with cells only past B still counts, and
        // skipped row numbers become empty rows.
        if (rows.size() < row)
            rows.resize(row);
        if (column > 2)
            continue;
        if (type == u"s") {
            bool ok = false;
            const int index = value.toInt(&ok);
            // A non-numeric or out-of-range index gives empty text.
            text = ok && index >= 0 && index < shared_.size() ? shared_.at(index) : QString();
        } else if (type == u"b") {
            // Only '1' reads TRUE; any other value, an empty one included, reads FALSE.
            text = value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == u"n" || type.isEmpty()) {
            text = Shown(value, attributes.value(QLatin1String("s")));
        } else if (type != u"inlineStr") {
            text = Unescaped(value);
        }
        (column == 1 ? rows[row - 1].A : rows[row - 1].B) = text;
    }
    if (xml.hasError() || bytes->Failed())
        return std::nullopt;
    return rows;
}

} // namespace Platform
