#pragma once

#include "platform/workbook/WorkbookTransfer.h"

#include <QProcess>

namespace Platform {

// A workbook read by the reader program: one run gives the sheet names and every sheet's rows.
class WorkbookProcess : public WorkbookReader {
public:
    // How a run of the reader program ended.
    enum class Outcome {
        Read,       // a whole answer
        Unreadable, // missing, neither kind, or a workbook that cannot be opened
        Failed,     // crashed, went past a limit, or ended without a whole answer
        TimedOut,   // no answer within the wait limit
        Cancelled,
    };

    // The reader program, beside the running program.
    static QString ProgramPath();
    static QStringList Arguments(const QString& path, WorkbookLimits limits);
    // Sets up a reader program run: no input, its messages to ours, its heap in huge pages.
    static void Prepare(QProcess& reader);
    // Moves what the reader has written onto answer; false once answer is past the limit.
    static bool Drain(QProcess& reader, QByteArray& answer, WorkbookLimits limits);
    // Only a regular file, or what stands in for one (a pipe, a device), goes to the reader.
    static bool Readable(const QString& path);
    // What a run that has ended gave: the book only with Outcome::Read.
    static Outcome Judge(QProcess::ExitStatus status, int exitCode, const QByteArray& answer,
                         std::optional<WorkbookTransfer::Book>& book);

    // Waits for the reader on the calling thread: for programs without windows.
    static std::unique_ptr<WorkbookReader> Run(const QString& path, WorkbookLimits limits);

    explicit WorkbookProcess(WorkbookTransfer::Book book);

    QStringList SheetNames() const override;
    std::optional<QList<SheetRow>> Rows(int sheet) const override;

private:
    WorkbookTransfer::Book book_;
};

} // namespace Platform
