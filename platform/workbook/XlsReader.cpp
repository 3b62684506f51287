#include "platform/workbook/XlsReader.h"

#include "platform/workbook/CellText.h"
#include "platform/workbook/CompoundFile.h"

#include <QFile>

#include <freexl.h>

namespace Platform {

namespace {

QString FreexlText(const void* handle, unsigned int row, unsigned short column) {
    FreeXL_CellValue value{};
    if (freexl_get_cell_value(handle, row, column, &value) != FREEXL_OK)
        return {};
    switch (value.type) {
    case FREEXL_CELL_INT:
        return QString::number(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return CellText::Number(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(value.value.text_value);
    default:
        return {};
    }
}

} // namespace

std::unique_ptr<WorkbookReader> XlsReader::Open(const QString& path, WorkbookLimits limits) {
    // freexl walks the container's tables as they claim: it is handed only a file whose
    // tables and workbook stream hold within the file.
    const auto container = CompoundFile::Open(path);
    if (!container)
        return nullptr;
    const auto stream = container->Stream(u"Workbook");
    if (!stream && !container->Stream(u"Book"))
        return nullptr;
    const void* handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        freexl_close(handle);
        return nullptr;
    }
    unsigned int count = 0;
    QStringList names;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) == FREEXL_OK) {
        for (unsigned int i = 0; i < count && i <= 0xFFFF; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) !=
                FREEXL_OK)
                break;
            names << QString::fromUtf8(name);
        }
    }
    auto cells = stream ? XlsCells::Read(*stream) : std::nullopt;
    if (cells && cells->SheetCount() != names.size())
        cells.reset(); // the sheets cannot be paired with freexl's
    return std::unique_ptr<WorkbookReader>(new XlsReader(handle, names, limits, std::move(cells)));
}

XlsReader::XlsReader(const void* handle, QStringList names, WorkbookLimits limits,
                     std::optional<XlsCells> cells)
    : handle_(handle), names_(std::move(names)), limits_(limits), cells_(std::move(cells)) {}

// A number or Boolean as the workbook shows it, where its records could be walked.
QString XlsReader::Text(int sheet, unsigned int row, unsigned short column) const {
    if (cells_) {
        if (const auto shown = cells_->Shown(sheet, row, column))
            return *shown;
    }
    return FreexlText(handle_, row, column);
}

XlsReader::~XlsReader() {
    freexl_close(handle_);
}

QStringList XlsReader::SheetNames() const {
    return names_;
}

// freexl gives a worksheet's cells to the first sheet entry that points at it.
int XlsReader::FirstAlike(int sheet) const {
    return cells_ ? cells_->FirstAlike(sheet) : sheet;
}

std::optional<QList<SheetRow>> XlsReader::Rows(int sheet) const {
    if (sheet < 0 || sheet >= names_.size())
        return std::nullopt;
    sheet = FirstAlike(sheet);
    if (freexl_select_active_worksheet(handle_, static_cast<unsigned short>(sheet)) != FREEXL_OK)
        return std::nullopt;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle_, &rows, &columns) != FREEXL_OK ||
        rows > static_cast<unsigned int>(limits_.Rows))
        return std::nullopt;
    QList<SheetRow> result;
    result.reserve(rows);
    for (unsigned int row = 0; row < rows; ++row)
        result.append({columns > 0 ? Text(sheet, row, 0) : QString(),
                       columns > 1 ? Text(sheet, row, 1) : QString()});
    return result;
}

} // namespace Platform
