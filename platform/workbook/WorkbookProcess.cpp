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
    QProcess reader;
    reader.setProgram(ProgramPath());
    reader.setArguments({QFileInfo(path).absoluteFilePath(), QString::number(limits.PartBytes),
                         QString::number(limits.TextBytes), QString::number(limits.Rows),
                         QString::number(limits.MemoryBytes), QString::number(limits.CpuSeconds)});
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
        return nullptr;
    }
    answer += reader.readAllStandardOutput();
    if (!withinLimits || answer.size() > limits.OutputBytes ||
        reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return nullptr;
    auto book = WorkbookTransfer::Read(answer);
    if (!book)
        return nullptr;
    return std::unique_ptr<WorkbookReader>(new WorkbookProcess(std::move(*book)));
}

WorkbookProcess::WorkbookProcess(WorkbookTransfer::Book book) : book_(std::move(book)) {}

QStringList WorkbookProcess::SheetNames() const {
    return book_.Names;
}

std::optional<QList<SheetRow>> WorkbookProcess::Rows(int sheet) const {
    if (sheet < 0 || sheet >= book_.Sheets.size())
        return std::nullopt;
    return book_.Sheets.at(sheet);
}

} // namespace Platform
