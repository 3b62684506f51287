#include "scheduler/ScheduleScanner.h"

#include "mailcore/ErrorPolicy.h"
#include "mailcore/schedule/DueRules.h"
#include "mailcore/schedule/ScheduleEntry.h"
#include "mailcore/schedule/SendQueue.h"
#include "mailcore/sending/SendLog.h"

#include "platform/files/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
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
                                 QString stateFile, QString logsPath)
    : templatesPath_(std::move(templatesPath)), queueFile_(std::move(queueFile)),
      stateFile_(std::move(stateFile)), logsPath_(std::move(logsPath)), clock_(clock),
      state_(ScheduleScannerState::Read(stateFile_, clock.Boot(), clock.NowUtc())),
      changes_(templatesPath_) {
    if (state_.LastScan)
        state_.LastScan = MinuteOf(*state_.LastScan);
}

QString ScheduleScanner::StateFile(const Mailcore::DataPaths& paths) {
    return paths.DataPath + QStringLiteral("/scanned.dll");
}

QList<QDateTime> ScheduleScanner::MinutesToJudge() {
    const QDateTime now = MinuteOf(clock_.NowUtc());
    const std::optional<QDateTime> last = state_.LastScan;
    QDateTime from = now;
    skipped_.reset();
    if (last && *last < now) {
        from = std::max(last->addSecs(60), now.addSecs(-60 * (MaxMinutes - 1)));
        if (from > last->addSecs(60))
            skipped_ = {last->addSecs(60), from.addSecs(-60)};
    } else if (last && *last == now)
        from = now.addSecs(60); // judged already, by this scanner or the one before a restart
    const QTimeZone zone = clock_.Zone();
    continues_ = last && from == last->addSecs(60) && zone == zone_;
    state_.LastScan = now;
    zone_ = zone;
    boot_ = clock_.Boot();

    QList<QDateTime> minutes;
    for (QDateTime utc = from; utc <= now; utc = utc.addSecs(60))
        Take(utc, minutes);
    state_.Forget(boot_.msecs);
    return minutes;
}

void ScheduleScanner::Take(const QDateTime& utc, QList<QDateTime>& minutes) {
    const auto wall = [this](const QDateTime& instant) {
        const QDateTime local = instant.toTimeZone(zone_);
        return QDateTime(local.date(), local.time(), Qt::UTC);
    };
    const QDateTime minute = wall(utc);
    const QDateTime before = wall(utc.addSecs(-60));
    // A local time that does not exist on the day the clocks go forward is judged at the first
    // minute after the gap.
    const qint64 gap = before.secsTo(minute);
    for (QDateTime local = gap > 0 && gap <= Day ? before.addSecs(60) : minute; local <= minute;
         local = local.addSecs(60)) {
        if (state_.Judged(local)) {
            continues_ = false;
            continue;
        }
        state_.Add(local, boot_.msecs);
        minutes << local;
    }
}

bool ScheduleScanner::IsDue(const QString& scheduleFile, const QList<QDateTime>& minutes,
                            bool folderUnchanged) {
    QString unreadable;
    const auto entries = files_.Read(scheduleFile, folderUnchanged, &unreadable);
    if (unreadable.isEmpty())
        refused_.remove(scheduleFile);
    else if (!refused_.contains(scheduleFile)) {
        refused_.insert(scheduleFile);
        Log(QStringLiteral("Error: "), unreadable);
    }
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
    stateSaved_ = !stateFile_.isEmpty() && QFileInfo(stateFile_).dir().exists() &&
                  Platform::AtomicFile::Replace(stateFile_, state_.Text(boot_, *state_.LastScan));
}

bool ScheduleScanner::Queue(const QList<QDateTime>& minutes) {
    // While the folder's change notices show nothing, its last listing stands.
    const bool unchanged = changes_.Unchanged();
    if (!unchanged) {
        const QDir folder(templatesPath_);
        schedules_.clear();
        // TemplateName picks the "sche_" files; a wildcard filter would bring in the regular
        // expression engine, which would then stay resident all day.
        // System too: a pipe or device standing as a schedule file is named, not passed over
        // in silence.
        const QStringList files =
            folder.entryList(QDir::Files | QDir::System, QDir::Name | QDir::IgnoreCase);
        for (const QString& file : files) {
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
    if (skipped_)
        ReportSkipped();
    return files_.ForgetUnread() || !unchanged || due;
}

void ScheduleScanner::ReportSkipped() {
    const auto [first, last] = *skipped_;
    const auto wallOf = [this](const QDateTime& utc) {
        const QDateTime local = utc.toTimeZone(zone_);
        return QDateTime(local.date(), local.time(), Qt::UTC);
    };
    // Recurring times are named for the gap's last day; a one-off time anywhere in it.
    QList<QDateTime> walls; // the local minutes, naive, not judged before
    for (QDateTime utc = std::max(first, last.addSecs(60 - Day)); utc <= last;
         utc = utc.addSecs(60)) {
        if (const QDateTime wall = wallOf(utc); !state_.Judged(wall))
            walls << wall;
    }
    const QDateTime firstWall = wallOf(first);
    const QDateTime recentWall = walls.isEmpty() ? wallOf(last) : walls.first();
    QList<std::pair<QDateTime, QString>> due; // sorted below by time, then name
    for (const Schedule& schedule : std::as_const(schedules_)) {
        const auto read = files_.Read(schedule.path, true);
        if (!read)
            continue;
        const auto dueAt = [&](const QDateTime& wall) {
            return std::any_of(read->cbegin(), read->cend(), [&](const auto& entry) {
                return Mailcore::DueRules::IsDue(entry, wall.date(), wall.time());
            });
        };
        for (const QDateTime& wall : std::as_const(walls))
            if (dueAt(wall))
                due.append({wall, schedule.name});
        for (const QDateTime& wall : OneOffMinutes(*read, firstWall, recentWall))
            if (!state_.Judged(wall) && dueAt(wall))
                due.append({wall, schedule.name});
    }
    std::sort(due.begin(), due.end());
    due.erase(std::unique(due.begin(), due.end()), due.end());
    QStringList named;
    for (const auto& [wall, name] :
         std::as_const(due).first(std::min<qsizetype>(due.size(), MaxNamedSkipped)))
        named
            << QStringLiteral("\"%1\" at %2").arg(name, Mailcore::SendLog::Stamp(wall).chopped(3));
    const qsizetype more = due.size() - named.size();
    if (named.isEmpty())
        return;
    QString text = QStringLiteral("the minutes from %1 to %2 were not judged (the scheduler was "
                                  "not running, the computer slept or a send run took that long); "
                                  "due then and not sent: %3")
                       .arg(Mailcore::SendLog::Stamp(first.toTimeZone(zone_)).chopped(3),
                            Mailcore::SendLog::Stamp(last.toTimeZone(zone_)).chopped(3),
                            named.join(QStringLiteral(", ")));
    if (more > 0)
        text += QStringLiteral(" and %1 more").arg(more);
    Log(QStringLiteral("Skipped: "), text + u'.');
}

QList<QDateTime> ScheduleScanner::OneOffMinutes(const ScheduleFiles::Entries& entries,
                                                const QDateTime& from, const QDateTime& before) {
    QList<QDateTime> minutes;
    for (const auto& entry : entries) {
        if (entry.Kind != u"Specific")
            continue;
        const QDate date = QLocale::c().toDate(entry.When.left(12), QStringLiteral("MMM dd, yyyy"));
        if (!date.isValid())
            continue;
        // Its repeats may run into the following days.
        const qint64 span = qint64(std::max<qint16>(entry.Interval, 0)) *
                            std::max<qint16>(entry.Times, 0) * 60 / Day;
        for (QDateTime wall(date, QTime(0, 0), Qt::UTC);
             wall < QDateTime(date.addDays(span + 1), QTime(0, 0), Qt::UTC) && wall < before;
             wall = wall.addSecs(60))
            if (wall >= from)
                minutes << wall;
    }
    return minutes;
}

void ScheduleScanner::Log(const QString& label, const QString& text) const {
    if (!logsPath_.isEmpty())
        Mailcore::SendLog(Mailcore::SendLog::PathFor(logsPath_, clock_.Now().date()))
            .Append(label, text);
}

} // namespace Tavrels
