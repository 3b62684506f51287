/*
 * Holds the steps shared by the waiting and the non-waiting runs of the reader program: where the
 * program is, its arguments, its process setup, collecting its output under a size cap and judging
 * how it ended. Run uses these steps in order on the calling thread under one deadline, and
 * WorkbookJob uses the same ones from signals. An answer that decodes becomes a
 * WorkbookTransfer::Book, which a WorkbookProcess then serves from memory.
 */
#include "platform/workbook/WorkbookProcess.h"

#include <QDeadlineTimer>
#include <QFileInfo>

namespace Platform {

QString WorkbookProcess::ProgramPath() {
    // /proc/self/exe works without a QCoreApplication and in test programs too.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
               .absolutePath() +
           QStringLiteral("/tavrel-workbook");
}

QStringList WorkbookProcess::Arguments(const QString& path, WorkbookLimits limits) {
    // The arguments go by position: the file path made absolute, then five of the limits in a
    // fixed order. WaitSeconds and OutputBytes stay with the caller, which enforces them itself.
    return {QFileInfo(path).absoluteFilePath(),  QString::number(limits.PartBytes),
            QString::number(limits.TextBytes),   QString::number(limits.Rows),
            QString::number(limits.MemoryBytes), QString::number(limits.CpuSeconds)};
}

void WorkbookProcess::Prepare(QProcess& reader) {
    reader.setStandardInputFile(QProcess::nullDevice());
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // freexl allocates every cell on its own: in small pages, faulting them in is a third of
    // the reader's time.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An existing GLIBC_TUNABLES value is kept and the huge-page setting is appended after a
    // colon; for example "a=1" becomes "a=1:glibc.malloc.hugetlb=1".
    const QString tunables = environment.value(QStringLiteral("GLIBC_TUNABLES"));
    environment.insert(QStringLiteral("GLIBC_TUNABLES"),
                       (tunables.isEmpty() ? QString() : tunables + u':') +
                           QStringLiteral("glibc.malloc.hugetlb=1"));
    reader.setProcessEnvironment(environment);
}

bool WorkbookProcess::Drain(QProcess& reader, QByteArray& answer, WorkbookLimits limits) {
    const qint64 available = reader.bytesAvailable();
    // With nothing to read, the result only restates whether the answer is still within the limit.
    if (available <= 0)
        return answer.size() <= limits.OutputBytes;
    // Checked before reading, so the answer never grows past OutputBytes; clearing it frees that
    // memory at once.
    if (answer.size() + available > limits.OutputBytes) {
        answer.clear();
        return false;
    }
    const qsizetype at = answer.size();
    // Grown by doubling, and read straight into place.
    if (answer.capacity() < at + available)
        answer.reserve(std::max<qsizetype>(at + available, 2 * answer.capacity()));
    answer.resize(at + available);
    // read may return fewer bytes than asked, or -1, so the size is cut back to what was actually
    // read.
    const qint64 read = reader.read(answer.data() + at, available);
    answer.resize(at + std::max<qint64>(read, 0));
    return true;
}

bool WorkbookProcess::Readable(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

WorkbookProcess::Outcome WorkbookProcess::Judge(QProcess::ExitStatus status, int exitCode,
                                                const QByteArray& answer,
                                                std::optional<WorkbookTransfer::Book>& book) {
    book.reset();
    // A crash or a kill is Failed, whatever the reader wrote before it.
    if (status != QProcess::NormalExit)
        return Outcome::Failed;
    // Exit code 1 gives Unreadable. Exit code 0 gives Read only when the answer decodes; any other
    // code gives Failed.
    if (exitCode == 1)
        return Outcome::Unreadable;
    if (exitCode == 0)
        book = WorkbookTransfer::Read(answer);
    return book ? Outcome::Read : Outcome::Failed;
}

std::unique_ptr<WorkbookReader> WorkbookReader::Open(const QString& path, WorkbookLimits limits) {
    return WorkbookProcess::Run(path, limits);
}

std::unique_ptr<WorkbookReader> WorkbookProcess::Run(const QString& path, WorkbookLimits limits) {
    if (!Readable(path))
        return nullptr;
    QProcess reader;
    Prepare(reader);
    reader.start(ProgramPath(), Arguments(path, limits), QIODevice::ReadOnly);
    // One deadline covers start, output and end together, so each wait gets only what is left of
    // WaitSeconds.
    QDeadlineTimer deadline(std::chrono::seconds(limits.WaitSeconds));
    QByteArray answer;
    bool withinLimits = reader.waitForStarted(static_cast<int>(deadline.remainingTime()));
    // The loop ends when the reader has ended, the deadline has passed or Drain has gone past
    // OutputBytes. A waitForReadyRead that times out leaves the next round to see the expired
    // deadline.
    while (withinLimits && reader.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            withinLimits = false;
        } else if (reader.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            withinLimits = Drain(reader, answer, limits);
        }
    }
    // A reader still running here has timed out or sent too much; it is killed and waited for
    // without a limit, so no process is left behind.
    if (reader.state() != QProcess::NotRunning) {
        reader.kill();
        reader.waitForFinished(-1);
        return nullptr;
    }
    std::optional<WorkbookTransfer::Book> book;
    // The final Drain collects output written between the last wait and the reader's end.
    if (!withinLimits || !Drain(reader, answer, limits) ||
        Judge(reader.exitStatus(), reader.exitCode(), answer, book) != Outcome::Read)
        return nullptr;
    return std::make_unique<WorkbookProcess>(std::move(*book));
}

WorkbookProcess::WorkbookProcess(WorkbookTransfer::Book book) : book_(std::move(book)) {}

QStringList WorkbookProcess::SheetNames() const {
    return book_.Names;
}

// An index out of range gives nothing, and so does a sheet that the reader marked unreadable.
std::optional<QList<SheetRow>> WorkbookProcess::Rows(int sheet) const {
    if (sheet < 0 || sheet >= book_.Sheets.size())
        return std::nullopt;
    return book_.Sheets.at(sheet);
}

} // namespace Platform
