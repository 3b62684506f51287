#include "platform/workbook/WorkbookProcess.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

namespace Platform {

QString WorkbookProcess::ProgramPath() {
    // /proc/self/exe works without a QCoreApplication and in test programs too.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
               .absolutePath() +
           QStringLiteral("/tavrel-workbook");
}

std::unique_ptr<WorkbookReader> WorkbookReader::Open(const QString& path, WorkbookLimits limits) {
    return WorkbookProcess::Run(path, limits);
}

std::unique_ptr<WorkbookReader> WorkbookProcess::Run(const QString& path, WorkbookLimits limits) {
    if (!QFileInfo(path).isFile())
        return nullptr;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    auto book = Ask(absolute, limits, false);
    if (!book)
        return nullptr;
    return std::unique_ptr<WorkbookReader>(
        new WorkbookProcess(absolute, limits, std::move(book->Names)));
}

std::optional<WorkbookTransfer::Book> WorkbookProcess::Ask(const QString& path,
                                                           WorkbookLimits limits, bool rows) {
    QProcess reader;
    reader.setProgram(ProgramPath());
    reader.setArguments({rows ? QStringLiteral("rows") : QStringLiteral("names"), path,
                         QString::number(limits.PartBytes), QString::number(limits.TextBytes),
                         QString::number(limits.Rows), QString::number(limits.MemoryBytes),
                         QString::number(limits.CpuSeconds)});
    reader.setStandardInputFile(QProcess::nullDevice());
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reader.start(QIODevice::ReadOnly);
    QDeadlineTimer deadline(std::chrono::seconds(limits.WaitSeconds));
    QByteArray answer;
    bool withinLimits = reader.waitForStarted(static_cast<int>(deadline.remainingTime()));
    while (withinLimits && reader.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            withinLimits = false;
        } else if (reader.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            answer += reader.readAllStandardOutput();
            withinLimits = answer.size() <= limits.OutputBytes;
        }
    }
    if (reader.state() != QProcess::NotRunning) {
        reader.kill();
        reader.waitForFinished(-1);
        return std::nullopt;
    }
    answer += reader.readAllStandardOutput();
    if (!withinLimits || answer.size() > limits.OutputBytes ||
        reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return std::nullopt;
    return WorkbookTransfer::Read(answer);
}

WorkbookProcess::WorkbookProcess(QString path, WorkbookLimits limits, QStringList names)
    : path_(std::move(path)), limits_(limits), names_(std::move(names)) {}

QStringList WorkbookProcess::SheetNames() const {
    return names_;
}

std::optional<QList<SheetRow>> WorkbookProcess::Rows(int sheet) const {
    if (sheet < 0 || sheet >= names_.size())
        return std::nullopt;
    if (!sheets_) {
        // A file changed since it was opened counts as unreadable: its rows may not belong to
        // the sheets the caller chose by name.
        auto book = Ask(path_, limits_, true);
        sheets_.emplace();
        if (book && book->Names == names_ && book->Sheets.size() == names_.size())
            *sheets_ = std::move(book->Sheets);
        else
            sheets_->fill(std::nullopt, names_.size());
    }
    return sheets_->at(sheet);
}

} // namespace Platform
