#include "mailcore/sending/SendJournal.h"

#include "mailcore/ErrorPolicy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Mailcore {

namespace {

constexpr auto EndingKind = "Ending";
constexpr auto SentKind = "Sent";
constexpr auto FailedKind = "Failed";
constexpr auto DoneKind = "Done";

} // namespace

SendJournal::SendJournal(QString path)
    : path_(std::move(path)), file_(std::make_shared<Platform::AtomicFile::Appender>(path_)) {}

SendJournal SendJournal::For(const QString& folder, const QString& key) {
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return SendJournal(folder + QStringLiteral("/run_") + QString::fromLatin1(hash) +
                       QStringLiteral(".dll"));
}

QHash<QString, int> SendJournal::Record::Served() const {
    QHash<QString, int> served;
    for (const QStringList* list : {&sent, &failed})
        for (const QString& entry : *list)
            ++served[entry];
    return served;
}

SendJournal::Record SendJournal::Read() const {
    Record record;
    QFile file(path_);
    if (path_.isEmpty() || !file.open(QIODevice::ReadOnly))
        return record;
    QString open; // the recipient whose data end went out, no answer yet
    bool pending = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).remove(u'\r');
        const qsizetype tab = line.indexOf(u'\t');
        const QString kind = tab < 0 ? line : line.left(tab);
        const QString entry = tab < 0 ? QString() : line.mid(tab + 1);
        if (kind == QLatin1String(EndingKind)) {
            if (pending) {
                record.sent << open;
                record.unanswered << open;
            }
            open = entry;
            pending = true;
        } else if (kind == QLatin1String(SentKind) || kind == QLatin1String(FailedKind)) {
            (kind == QLatin1String(SentKind) ? record.sent : record.failed) << entry;
            if (pending && open == entry)
                pending = false;
            record.last = entry;
        } else if (kind == QLatin1String(DoneKind)) {
            record.done = true;
        }
    }
    if (pending) {
        record.sent << open;
        record.unanswered << open;
        record.last = open;
    }
    return record;
}

void SendJournal::Add(const QString& kind, const QString& entry,
                      Platform::AtomicFile::Durability durability) const {
    if (path_.isEmpty())
        return;
    if (!file_->IsOpen())
        QDir().mkpath(QFileInfo(path_).path());
    QString text = entry;
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString line = entry.isNull() ? kind : kind + u'\t' + text;
    ErrorPolicy::Check(file_->Append(line.toUtf8() + "\r\n", durability),
                       QStringLiteral("append to ") + path_);
}

void SendJournal::Ending(const QString& entry) const {
    WaitForSync();
    Add(QLatin1String(EndingKind), entry, Platform::AtomicFile::Durability::Cached);
}

void SendJournal::StartSync() const {
    if (!path_.isEmpty())
        file_->StartSync();
}

void SendJournal::WaitForSync() const {
    if (!path_.isEmpty())
        ErrorPolicy::Check(file_->WaitForSync(), QStringLiteral("sync ") + path_);
}

void SendJournal::Sync() const {
    if (!path_.isEmpty())
        ErrorPolicy::Check(file_->Sync(), QStringLiteral("sync ") + path_);
}

void SendJournal::Result(const QString& entry, bool sent) const {
    Add(QLatin1String(sent ? SentKind : FailedKind), entry,
        sent ? Platform::AtomicFile::Durability::Cached : Platform::AtomicFile::Durability::Synced);
}

void SendJournal::Done() const {
    WaitForSync();
    Add(QLatin1String(DoneKind));
}

void SendJournal::Remove() const {
    if (path_.isEmpty())
        return;
    file_->Close();
    QFile::remove(path_);
}

} // namespace Mailcore
