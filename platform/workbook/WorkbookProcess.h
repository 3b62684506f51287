#pragma once

#include "platform/workbook/WorkbookTransfer.h"

namespace Platform {

// A workbook read by the reader program: one run for the sheet names when it opens, one more
// for every sheet's rows when the first rows are asked for.
class WorkbookProcess : public WorkbookReader {
public:
    // The reader program, beside the running program.
    static QString ProgramPath();

    static std::unique_ptr<WorkbookReader> Run(const QString& path, WorkbookLimits limits);

    QStringList SheetNames() const override;
    std::optional<QList<SheetRow>> Rows(int sheet) const override;

private:
    WorkbookProcess(QString path, WorkbookLimits limits, QStringList names);
    // The reader program's answer; nothing when it crashed, hung or went past a limit.
    static std::optional<WorkbookTransfer::Book> Ask(const QString& path, WorkbookLimits limits,
                                                     bool rows);

    QString path_;
    WorkbookLimits limits_;
    QStringList names_;
    mutable std::optional<QList<std::optional<QList<SheetRow>>>> sheets_;
};

} // namespace Platform
