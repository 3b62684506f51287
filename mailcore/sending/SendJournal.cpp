/*
 * Writes the journal as UTF-8 lines "kind, tab, entry" ending in CRLF, through one appender held
 * in a shared State, so copies of a SendJournal share the open file and the first failure; Read
 * parses the lines back into a Record. Each write or sync passes through Checked, which keeps the
 * first failure with the system's reason, and from then on Add refuses every write. With an empty
 * path every call succeeds without touching a file.
 */
#include "mailcore/sending/SendJournal.h"

#include "mailcore/ErrorPolicy.h"
#include "platform/files/CreationGate.h"
#include "platform/files/StoredFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace Mailcore {

namespace {

// The first field of each line; Read matches these exactly and skips any other kind, Begin
// included.
constexpr auto BeginKind = "Begin";
constexpr auto EndingKind = "Ending";
constexpr auto SentKind = "Sent";
constexpr auto FailedKind = "Failed";
constexpr auto DoneKind = "Done";
constexpr auto TemplateKind = "Template";

} // namespace

struct SendJournal::State {
    explicit State(const QString& path) : file(path) {}
    Platform::AtomicFile::Appender file;
    // The first failure as "path: reason"; once set, it is never cleared, Remove included.
    QString failure;
};

SendJournal::SendJournal(QString path)
    : path_(std::move(path)), state_(std::make_shared<State>(path_)) {}

// For example, sent [a, b] and failed [a] give a 2 and b 1; unanswered adds nothing, as its
// entries are already in sent.
QHash<QString, int> SendJournal::Record::Served() const {
    QHash<QString, int> served;
    for (const QStringList* list : {&sent, &failed})
        for (const QString& entry : *list)
            ++served[entry];
    return served;
}

SendJournal::Record SendJournal::Read() const {
    Record record;
    if (path_.isEmpty())
        return record;
    const auto read = Platform::StoredFile::Read(path_, Platform::StoredFile::Kind::Journal);
    if (!read.Ok()) {
        // Only unreadable is set here, so an unreadable journal also looks Empty; callers must
        // test unreadable first.
        record.unreadable = read.why;
        return record;
    }
    record.written = QFileInfo(path_).lastModified();
    // open and pending track an Ending line not yet followed by a result for the same entry.
    QString open; // the recipient whose data end went out, no answer yet
    bool pending = false;
    for (const QByteArray& raw : read.bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).remove(u'\r');
        const qsizetype tab = line.indexOf(u'\t');
        const QString kind = tab < 0 ? line : line.left(tab);
        const QString entry = tab < 0 ? QString() : line.mid(tab + 1);
        // A new Ending while the previous one is still open counts the earlier recipient as sent
        // and unanswered, as its dot may have reached the server: "Ending a", "Ending b", "Sent b"
        // give sent [a, b] and unanswered [a].
        if (kind == QLatin1String(EndingKind)) {
            if (pending) {
                record.sent << open;
                record.unanswered << open;
            }
            open = entry;
            pending = true;
        } else if (kind == QLatin1String(SentKind) || kind == QLatin1String(FailedKind)) {
            (kind == QLatin1String(SentKind) ? record.sent : record.failed) << entry;
            // Only a result for the open entry closes it, and last always becomes the latest
            // result's entry.
            if (pending && open == entry)
                pending = false;
            record.last = entry;
        } else if (kind == QLatin1String(DoneKind)) {
            record.done = true;
        } else if (kind == QLatin1String(TemplateKind)) {
            record.id = entry.section(u'\t', 0, 0);
            record.head = entry.section(u'\t', 1, 1);
            // The name takes everything from the third field on, so a name holding a tab stays
            // whole.
            record.name = entry.section(u'\t', 2);
        }
    }
    // An Ending still open at the end of the file (a kill after the dot) counts as sent and
    // unanswered, and it becomes last because it was the latest record.
    if (pending) {
        record.sent << open;
        record.unanswered << open;
        record.last = open;
    }
    return record;
}

bool SendJournal::Checked(bool ok, const QString& step) const {
    if (!ok && state_->failure.isEmpty())
        state_->failure = QStringLiteral("%1: %2").arg(
            path_, errno ? Platform::StoredFile::Reason(errno) : QStringLiteral("not written"));
    return ErrorPolicy::Check(ok, step + path_);
}

bool SendJournal::Add(const QString& kind, const QString& entry,
                      Platform::AtomicFile::Durability durability) const {
    if (path_.isEmpty())
        return true;
    if (!state_->failure.isEmpty())
        return false;
    errno = 0;
    // Before the first append the file's folder is made, as the appender is not open yet.
    if (!state_->file.IsOpen())
        Platform::CreationGate::MakePath(QFileInfo(path_).path());
    QString text = entry;
    // CR and LF become spaces so one record stays one line for Read; a null entry writes the kind
    // alone, while an empty but non-null one still gets the tab.
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString line = entry.isNull() ? kind : kind + u'\t' + text;
    // Begin, Names and Done use the default Synced durability; Ending and Result pass Cached and
    // are covered by StartSync and the later syncs.
    return Checked(state_->file.Append(line.toUtf8() + "\r\n", durability),
                   QStringLiteral("append to "));
}

bool SendJournal::Begin() const {
    return Add(QLatin1String(BeginKind),
               QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
}

bool SendJournal::Names(const QString& name, const QString& id, const QString& head) const {
    return Add(QLatin1String(TemplateKind), id + u'\t' + head + u'\t' + name);
}

bool SendJournal::Ending(const QString& entry) const {
    // A background sync that has already failed stops Ending before it writes, so no dot follows a
    // record that may not be on disk.
    return NoSyncFailed() &&
           Add(QLatin1String(EndingKind), entry, Platform::AtomicFile::Durability::Cached);
}

void SendJournal::StartSync() const {
    // No result is given here; the next Ending learns of a failed sync through NoSyncFailed.
    if (!path_.isEmpty())
        state_->file.StartSync();
}

bool SendJournal::NoSyncFailed() const {
    if (path_.isEmpty())
        return true;
    errno = 0;
    return Checked(!state_->file.SyncFailed(), QStringLiteral("sync "));
}

bool SendJournal::WaitForSync() const {
    if (path_.isEmpty())
        return true;
    errno = 0;
    return Checked(state_->file.WaitForSync(), QStringLiteral("sync "));
}

bool SendJournal::Sync() const {
    if (path_.isEmpty())
        return true;
    errno = 0;
    return Checked(state_->file.Sync(), QStringLiteral("sync "));
}

bool SendJournal::Result(const QString& entry, bool sent) const {
    return Add(QLatin1String(sent ? SentKind : FailedKind), entry,
               Platform::AtomicFile::Durability::Cached);
}

bool SendJournal::Done() const {
    // The background sync is waited for first; if that fails, Done is not written.
    return WaitForSync() && Add(QLatin1String(DoneKind));
}

bool SendJournal::Remove() const {
    if (path_.isEmpty())
        return true;
    state_->file.Close();
    errno = 0;
    // Success also when the removal fails but the file is gone anyway.
    return Checked(QFile::remove(path_) || !QFileInfo::exists(path_), QStringLiteral("remove "));
}

std::optional<QByteArray> SendJournal::Written() const {
    return path_.isEmpty() ? std::nullopt : state_->file.Written();
}

bool SendJournal::CatchUp(const QByteArray& written) const {
    if (path_.isEmpty())
        return true;
    errno = 0;
    // As in Add, the folder is made while the file is not open yet.
    if (!state_->file.IsOpen())
        Platform::CreationGate::MakePath(QFileInfo(path_).path());
    return Checked(state_->file.CatchUp(written), QStringLiteral("bring up to date "));
}

QString SendJournal::Failure() const {
    return state_->failure;
}

} // namespace Mailcore
