#pragma once

#include "platform/workbook/WorkbookReader.h"

namespace Platform {

// A BIFF workbook (.xls), read with freexl.
class XlsReader : public WorkbookReader {
public:
    static std::unique_ptr<WorkbookReader> Open(const QString& path, WorkbookLimits limits);
    ~XlsReader() override;

    QStringList SheetNames() const override;
    std::optional<QList<SheetRow>> Rows(int sheet) const override;

private:
    XlsReader(const void* handle, QStringList names, WorkbookLimits limits);

    const void* handle_;
    QStringList names_;
    WorkbookLimits limits_;
};

} // namespace Platform
