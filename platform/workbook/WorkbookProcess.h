#pragma once

#include "platform/workbook/WorkbookTransfer.h"

namespace Platform {

// A workbook read by the reader program: its names and rows, fetched once when it opens.
class WorkbookProcess : public WorkbookReader {
public:
    // The reader program, beside the running program.
    static QString ProgramPath();

    static std::unique_ptr<WorkbookReader> Run(const QString& path, WorkbookLimits limits);

    QStringList SheetNames() const override;
    std::optional<QList<SheetRow>> Rows(int sheet) const override;

private:
    explicit WorkbookProcess(WorkbookTransfer::Book book);

    WorkbookTransfer::Book book_;
};

} // namespace Platform
