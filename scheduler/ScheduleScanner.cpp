#include "scheduler/ScheduleScanner.h"

#include "mailcore/ErrorPolicy.h"
#include "mailcore/schedule/DueRules.h"
#include "mailcore/schedule/LineFile.h"
#include "mailcore/schedule/ScheduleEntry.h"
#include "mailcore/schedule/SendQueue.h"

#include <QDir>

#include <utility>

namespace Tavrels {

namespace {

constexpr qint64 Day = 24 * 60 * 60;

QDateTime MinuteOf(const QDateTime& utc) {
    const QTime time = utc.time();
    return QDateTime(utc.date(), QTime(time.hour(), time.minute()), Qt::UTC);
}

} // namespace

ScheduleScanner::ScheduleScanner(QString templatesPath, QString queueFile, const Clock& clock)
    : templatesPath_(std::move(templatesPath)), queueFile_(std::move(queueFile)), clock_(clock) {}

QList<QDateTime> ScheduleScanner::MinutesToJudge() {
    const QDateTime now = MinuteOf(clock_.NowUtc());
    QDateTime from = now;
    if (lastScan_ && *lastScan_ < now)
        from = std::max(lastScan_->addSecs(60), now.addSecs(-60 * (MaxMinutes - 1)));
    lastScan_ = now;

    const QTimeZone zone = clock_.Zone();
    QList<QDateTime> minutes;
    for (QDateTime utc = from; utc <= now; utc = utc.addSecs(60)) {
        const QDateTime local = utc.toTimeZone(zone);
        const QDateTime wall(local.date(), local.time(), Qt::UTC);
        if (judged_.contains(wall))
            continue;
        judged_.insert(wall, utc);
        minutes << wall;
    }
    judged_.removeIf([&](const auto& entry) { return entry.value().secsTo(now) > Day; });
    return minutes;
}

bool ScheduleScanner::IsDue(const QString& scheduleFile, const QList<QDateTime>& minutes) const {
    const auto lines = Mailcore::LineFile::Read(scheduleFile);
    if (!Mailcore::ErrorPolicy::Check(lines.has_value(), QStringLiteral("read ") + scheduleFile))
        return false;
    for (const QString& line : *lines) {
        const auto entry = Mailcore::ScheduleEntry::Parse(line);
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
    const QDir folder(templatesPath_);
    // TemplateName picks the "sche_" files; a wildcard filter would bring in the regular
    // expression engine, which would then stay resident all day.
    const QStringList files = folder.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    const Mailcore::SendQueue queue(queueFile_);
    for (const QString& file : files) {
        // A name that is no safe template name could split a queue line or reach another
        // folder; such a file is passed over.
        const QString name = Mailcore::ScheduleEntry::TemplateName(file);
        if (!name.isEmpty() && IsDue(folder.filePath(file), minutes))
            queue.Add(name);
    }
}

} // namespace Tavrels
