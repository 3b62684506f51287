#include "platform/workbook/XlsReader.h"

#include "platform/workbook/CellText.h"
#include "platform/workbook/CompoundFile.h"

#include <QFile>

#include <freexl.h>

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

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

bool WriteAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

std::unique_ptr<WorkbookReader> XlsReader::Open(const QString& path, WorkbookLimits limits) {
    // freexl follows the container's tables as far as they claim and gives every sheet entry
    // that points at a worksheet a grid of its own: it reads a plain copy of the workbook
    // stream, made only from a container whose tables hold within the file, in which the
    // entries that share a worksheet point at none but the first.
    const auto container = CompoundFile::Open(path);
    if (!container)
        return nullptr;
    auto stream = container->Stream(u"Workbook");
    const QStringView name = stream ? u"Workbook" : u"Book";
    if (!stream)
        stream = container->Stream(name);
    if (!stream)
        return nullptr;
    auto cells = name == u"Workbook" ? XlsCells::Read(*stream) : std::nullopt;
    const QByteArray copy = CompoundFile::Of(name, cells ? cells->Unshared(*stream) : *stream);
    const int fd = ::memfd_create("workbook", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (copy.isEmpty() || !WriteAll(fd, copy)) {
        ::close(fd);
        return nullptr;
    }
    const void* handle = nullptr;
    const QByteArray copyPath = "/proc/self/fd/" + QByteArray::number(fd);
    const bool opened = freexl_open(copyPath.constData(), &handle) == FREEXL_OK;
    ::close(fd);
    if (!opened) {
        freexl_close(handle);
        return nullptr;
    }
    unsigned int count = 0;
    QStringList names;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) == FREEXL_OK) {
        for (unsigned int i = 0; i < count && i <= 0xFFFF; ++i) {
            const char* sheetName = nullptr;
            if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &sheetName) !=
                FREEXL_OK)
                break;
            names << QString::fromUtf8(sheetName);
        }
    }
    if (cells) {
        // freexl lists each worksheet once, under its first entry; the later entries on it are
        // named as the workbook names them.
        const QStringList entries = cells->SheetNames();
        int listed = 0;
        for (int i = 0; i < entries.size(); ++i)
            listed += cells->FirstAlike(i) == i;
        if (listed != names.size()) {
            cells.reset(); // the sheets cannot be paired with freexl's
        } else {
            QStringList all;
            for (int i = 0; i < entries.size(); ++i)
                all << (cells->FirstAlike(i) == i ? names.at(cells->Kept(i)) : entries.at(i));
            names = all;
        }
    }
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
    const int listed = cells_ ? cells_->Kept(sheet) : sheet;
    if (freexl_select_active_worksheet(handle_, static_cast<unsigned short>(listed)) != FREEXL_OK)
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
