#pragma once

#include "platform/workbook/WorkbookProcess.h"

#include <QObject>
#include <QProcess>
#include <QTimer>

namespace Platform {

// One run of the reader program that the calling thread does not wait for: the answer comes
// as the signal Finished. For windows, which must stay responsive while a workbook is read.
// It deletes itself once it has reported and its reader has ended, so a cancelled reader is
// never waited for.
class WorkbookJob : public QObject {
    Q_OBJECT
public:
    using Outcome = WorkbookProcess::Outcome;

    explicit WorkbookJob(QString path, WorkbookLimits limits = {});
    ~WorkbookJob() override;

    // Reports through Finished, never from inside this call.
    void Start();
    // Ends the reader through its own handle and reports Cancelled at once.
    void Cancel();

    const QString& Path() const { return path_; }
    // The reader's process id while it runs (0 otherwise).
    qint64 ReaderId() const { return reader_.processId(); }
    // The workbook, after Finished(Outcome::Read); taken once.
    std::unique_ptr<WorkbookReader> TakeBook();
    // What to tell the user when the file was not read; names the file.
    QString FailureText(Outcome outcome) const;

Q_SIGNALS:
    void Finished(Platform::WorkbookProcess::Outcome outcome);

private:
    void TakeOutput();
    void Ended(int exitCode, QProcess::ExitStatus status);
    void Finish(Outcome outcome);

    QString path_;
    WorkbookLimits limits_;
    QProcess reader_;
    QTimer deadline_;
    QByteArray answer_;
    std::optional<WorkbookTransfer::Book> book_;
    bool reported_ = false;
};

} // namespace Platform
