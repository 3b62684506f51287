#pragma once

#include "mailcore/data/DataPaths.h"
#include "scheduler/Clock.h"
#include "scheduler/FolderChanges.h"
#include "scheduler/ScheduleFiles.h"
#include "scheduler/ScheduleScannerState.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>

namespace Tavrels {

// The minute scan: every schedule file of the templates folder is judged against the local
// minutes not judged before, and each template due in one of them is queued once.
class ScheduleScanner {
public:
    // Minutes judged by one scan at most, counted back from the present one.
    static constexpr int MaxMinutes = 60;

    // stateFile keeps the last minute judged and the local minutes judged, so that a scanner
    // started again judges the minutes since (at most MaxMinutes) and none of those judged
    // before; without one, the first scan judges its own minute. The month's log in logsPath
    // gets a line naming the whole gap of older minutes missed and the due times they held
    // (recurring ones of its last day, one-off ones all), and one naming each schedule file
    // that is refused, once while it stays so.
    ScheduleScanner(QString templatesPath, QString queueFile, const Clock& clock,
                    QString stateFile = {}, QString logsPath = {});

    // Due times named in the line of missed minutes at most.
    static constexpr int MaxNamedSkipped = 20;

    void SearchSchedules();

    // The data folder's file of the minutes judged.
    static QString StateFile(const Mailcore::DataPaths& paths);

private:
    // The local minutes (naive wall-clock times) since the last scan that were never judged.
    QList<QDateTime> MinutesToJudge();
    // The local minute of the instant and those the zone's clock skipped just before it.
    void Take(const QDateTime& utc, QList<QDateTime>& minutes);
    bool IsDue(const QString& scheduleFile, const QList<QDateTime>& minutes, bool folderUnchanged);
    // True when a template was due in the minutes or the schedule files changed since the last
    // scan: the minutes' state must then be kept.
    bool Queue(const QList<QDateTime>& minutes);
    // Names, in the log, the due times of the minutes too old to be judged.
    void ReportSkipped();
    // The local minutes from `from` up to `before` on which a one-off line of the entries, with
    // its repeats, may be due.
    static QList<QDateTime> OneOffMinutes(const ScheduleFiles::Entries& entries,
                                          const QDateTime& from, const QDateTime& before);
    void Log(const QString& label, const QString& text) const;

    QString templatesPath_;
    QString queueFile_;
    QString stateFile_;
    QString logsPath_;
    const Clock& clock_;
    ScheduleScannerState state_;
    Clock::BootTime boot_; // of the last scan
    QTimeZone zone_;       // of the last scan
    // The last scan judged each minute since the one before it, once and in the same zone.
    bool continues_ = false;
    bool stateSaved_ = false; // the last minute judged is in the state file
    // The UTC minutes since the last scan that are too old to be judged, first and last.
    std::optional<std::pair<QDateTime, QDateTime>> skipped_;
    QSet<QString> refused_; // schedule files refused, said once while they stay so
    ScheduleFiles files_;
    FolderChanges changes_;
    struct Schedule {
        QString path;
        QString name; // of its template
    };
    QList<Schedule> schedules_; // the templates folder's schedule files at its last change
};

} // namespace Tavrels
