#include "scheduler/ScheduleScanner.h"

#include "mailcore/ErrorPolicy.h"
#include "mailcore/schedule/DueRules.h"
#include "mailcore/schedule/ScheduleEntry.h"
#include "mailcore/schedule/SendQueue.h"

#include "platform/files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace Tavrels {

namespace {

constexpr qint64 Day = 24 * 60 * 60;

QDateTime MinuteOf(const QDateTime& utc) {
    const QTime time = utc.time();
    return QDateTime(utc.date(), QTime(time.hour(), time.minute()), Qt::UTC);
}

} // namespace

ScheduleScanner::ScheduleScanner(QString templatesPath, QString queueFile, const Clock& clock,
                                 QString stateFile)
    : templatesPath_(std::move(templatesPath)), queueFile_(std::move(queueFile)),
      stateFile_(std::move(stateFile)), clock_(clock), changes_(templatesPath_) {
    QFile file(stateFile_);
    if (stateFile_.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QDateTime last =
        QDateTime::fromString(QString::fromLatin1(file.readAll().trimmed()), Qt::ISODate);
    if (last.isValid())
        lastScan_ = MinuteOf(last.toUTC());
}

QString ScheduleScanner::StateFile(const Mailcore::DataPaths& paths) {
    return paths.DataPath + QStringLiteral("/scanned.dll");
}

QList<QDateTime> ScheduleScanner::MinutesToJudge() {
    const QDateTime now = MinuteOf(clock_.NowUtc());
    QDateTime from = now;
    if (lastScan_ && *lastScan_ < now)
        from = std::max(lastScan_->addSecs(60), now.addSecs(-60 * (MaxMinutes - 1)));
    else if (lastScan_ && *lastScan_ == now)
        from = now.addSecs(60); // judged already, by this scanner or the one before a restart
    const QTimeZone zone = clock_.Zone();
    continues_ = lastScan_ && from == lastScan_->addSecs(60) && zone == zone_;
    lastScan_ = now;
    zone_ = zone;

    QList<QDateTime> minutes;
    for (QDateTime utc = from; utc <= now; utc = utc.addSecs(60)) {
        const QDateTime local = utc.toTimeZone(zone);
        const QDateTime wall(local.date(), local.time(), Qt::UTC);
        if (judged_.contains(wall)) {
            continues_ = false;
            continue;
        }
        judged_.insert(wall, utc);
        minutes << wall;
    }
    judged_.removeIf([&](const auto& entry) { return entry.value().secsTo(now) > Day; });
    return minutes;
}

bool ScheduleScanner::IsDue(const QString& scheduleFile, const QList<QDateTime>& minutes,
                            bool folderUnchanged) {
    const auto entries = files_.Read(scheduleFile, folderUnchanged);
    if (!Mailcore::ErrorPolicy::Check(entries.has_value(), QStringLiteral("read ") + scheduleFile))
        return false;
    for (const auto& entry : *entries) {
        for (const QDateTime& minute : minutes)
            if (Mailcore::DueRules::IsDue(entry, minute.date(), minute.time()))
                return true;
    }
    return false;
}

void ScheduleScanner::SearchSchedules() {
    const QList<QDateTime> minutes = MinutesToJudge();
    if (minutes.isEmpty() || templatesPath_.isEmpty())
        return;
    // Written once the minutes' names are queued: a scan cut off before this judges them again,
    // which queues nothing twice, as a queued name is not added again. Not written after
    // minutes in which nothing was due that follow on the last ones judged, in the same zone,
    // on unchanged schedules: judging them again after a restart queues nothing either. A
    // state that could not be written is written at the next scan.
    if (!Queue(minutes) && continues_ && stateSaved_)
        return;
    stateSaved_ =
        !stateFile_.isEmpty() && QFileInfo(stateFile_).dir().exists() &&
        Platform::AtomicFile::Replace(stateFile_, lastScan_->toString(Qt::ISODate).toLatin1());
}

bool ScheduleScanner::Queue(const QList<QDateTime>& minutes) {
    // While the folder's change notices show nothing, its last listing stands.
    const bool unchanged = changes_.Unchanged();
    if (!unchanged) {
        const QDir folder(templatesPath_);
        schedules_.clear();
        // TemplateName picks the "sche_" files; a wildcard filter would bring in the regular
        // expression engine, which would then stay resident all day.
        for (const QString& file : folder.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
            // A name that is no safe template name could split a queue line or reach another
            // folder; such a file is passed over.
            const QString name = Mailcore::ScheduleEntry::TemplateName(file);
            if (!name.isEmpty())
                schedules_.append({folder.filePath(file), name});
        }
    }
    const Mailcore::SendQueue queue(queueFile_);
    bool due = false;
    for (const Schedule& schedule : std::as_const(schedules_)) {
        if (IsDue(schedule.path, minutes, unchanged)) {
            queue.Add(schedule.name);
            due = true;
        }
    }
    return files_.ForgetUnread() || !unchanged || due;
}

} // namespace Tavrels
