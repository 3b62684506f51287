/*
 * Runs the reader program for one workbook without blocking the thread, collecting its standard
 * output into answer_ as it arrives and turning its end into one Outcome. Every path goes through
 * Finish: the reader ending, failing to start, the deadline, Cancel and an unreadable path. Finish
 * reports only once and stops the timer and the reader. The object deletes itself after the
 * report: at once when no reader runs, otherwise from Ended once the killed reader has finished.
 */
#include "platform/workbook/WorkbookJob.h"

namespace Platform {

WorkbookJob::WorkbookJob(QString path, WorkbookLimits limits)
    : path_(std::move(path)), limits_(limits) {
    // Prepare must come before start, so that the standard input, error channel and environment
    // take effect for this run.
    WorkbookProcess::Prepare(reader_);
    deadline_.setSingleShot(true);
    connect(&reader_, &QProcess::readyReadStandardOutput, this, &WorkbookJob::TakeOutput);
    connect(&reader_, &QProcess::finished, this, &WorkbookJob::Ended);
    // Queued: a reader that cannot be started is reported after Start has returned.
    connect(
        &reader_, &QProcess::errorOccurred, this,
        [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                Finish(Outcome::Failed);
        },
        Qt::QueuedConnection);
    connect(&deadline_, &QTimer::timeout, this, [this] { Finish(Outcome::TimedOut); });
}

WorkbookJob::~WorkbookJob() {
    // Deleted by an owner while the reader runs: the reader ends all the same.
    if (reader_.state() != QProcess::NotRunning)
        reader_.kill();
}

void WorkbookJob::Start() {
    if (!WorkbookProcess::Readable(path_)) {
        // Deferred to the event loop so that Finished never fires inside Start, before the caller
        // may have connected to it.
        QTimer::singleShot(0, this, [this] { Finish(Outcome::Unreadable); });
        return;
    }
    // The timer starts just before the reader; on timeout Finish reports TimedOut and kills the
    // reader.
    deadline_.start(std::chrono::seconds(limits_.WaitSeconds));
    reader_.start(WorkbookProcess::ProgramPath(), WorkbookProcess::Arguments(path_, limits_),
                  QIODevice::ReadOnly);
}

void WorkbookJob::Cancel() {
    Finish(Outcome::Cancelled);
}

std::unique_ptr<WorkbookReader> WorkbookJob::TakeBook() {
    if (!book_)
        return nullptr;
    // The book is moved out and then reset, so a second call returns nothing.
    auto book = std::make_unique<WorkbookProcess>(std::move(*book_));
    book_.reset();
    return book;
}

QString WorkbookJob::FailureText(Outcome outcome) const {
    const QString file = u'\'' + path_ + u'\'';
    switch (outcome) {
    case Outcome::Unreadable:
        return file + QStringLiteral(" cannot be read: it is not a workbook, or it is damaged.");
    case Outcome::Failed:
        return file + QStringLiteral(" cannot be read: the workbook reader stopped without an "
                                     "answer. The file may be damaged.");
    case Outcome::TimedOut:
        return file + QStringLiteral(" cannot be read: the workbook reader gave no answer within "
                                     "%1 seconds.")
                          .arg(limits_.WaitSeconds);
    // Read and Cancelled have no failure text and give an empty string.
    default:
        return {};
    }
}

void WorkbookJob::TakeOutput() {
    // Drain fails once the answer would pass OutputBytes; Finish then drops the answer and kills
    // the reader.
    if (!WorkbookProcess::Drain(reader_, answer_, limits_))
        Finish(Outcome::Failed);
}

void WorkbookJob::Ended(int exitCode, QProcess::ExitStatus status) {
    // A reader killed by Finish ends here after the report, so only the deletion is left.
    if (reported_) {
        deleteLater();
        return;
    }
    // Output written just before the end may not have been read yet, and this last Drain may still
    // fail and report Failed.
    TakeOutput();
    if (!reported_)
        Finish(WorkbookProcess::Judge(status, exitCode, answer_, book_));
}

void WorkbookJob::Finish(Outcome outcome) {
    if (reported_)
        return;
    reported_ = true;
    deadline_.stop();
    if (outcome != Outcome::Read)
        answer_.clear();
    // While the reader still runs, deletion waits for its finished signal in Ended, so the object
    // never blocks on the kill.
    const bool running = reader_.state() != QProcess::NotRunning;
    if (running)
        reader_.kill();
    Q_EMIT Finished(outcome);
    if (!running)
        deleteLater();
}

} // namespace Platform
