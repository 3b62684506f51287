#pragma once

#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/XlsCells.h"

namespace Platform {

// A BIFF workbook (.xls), read with freexl; numbers and Booleans as the workbook shows them.
class XlsReader : public WorkbookReader {
public:
    static std::unique_ptr<WorkbookReader> Open(const QString& path, WorkbookLimits limits);
    ~XlsReader() override;

    QStringList SheetNames() const override;
    std::optional<QList<SheetRow>> Rows(int sheet) const override;
    int FirstAlike(int sheet) const override;

private:
    XlsReader(const void* handle, QStringList names, WorkbookLimits limits,
              std::optional<XlsCells> cells);
    QString Text(int sheet, unsigned int row, unsigned short column) const;

    const void* handle_;
    QStringList names_;
    WorkbookLimits limits_;
    std::optional<XlsCells> cells_;
};

} // namespace Platform
