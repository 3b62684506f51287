#include "scheduler/ScheduleScannerState.h"

#include "platform/files/StoredFile.h"
#include <QFile>
#include <QList>

#include <algorithm>

namespace Tavrels {

namespace {

constexpr qint64 DayMsecs = 24 * 60 * 60 * 1000;

QDateTime Minute(const QByteArray& text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

QByteArray MinuteText(const QDateTime& minute) {
    return minute.toString(Qt::ISODate).toLatin1();
}

} // namespace

ScheduleScannerState ScheduleScannerState::Read(const QString& file, const Clock::BootTime& boot,
                                                const QDateTime& nowUtc) {
    ScheduleScannerState state;
    const auto read = file.isEmpty()
                          ? Platform::StoredFile::Result()
                          : Platform::StoredFile::Read(file, Platform::StoredFile::Kind::Record);
    if (!read.Ok())
        return state;
    const QList<QByteArray> lines = read.bytes.split('\n');
    const QDateTime last = Minute(lines.value(0).trimmed());
    if (last.isValid())
        state.LastScan = last;
    // How much older the ranges are now than when they were written. Within the same boot the
    // times since boot compare as they are; after another boot, the time between is taken from
    // the wall clock, and none when the clock stands before the file's time.
    std::optional<qint64> shift;
    for (const QByteArray& line : lines.mid(1)) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        bool ok = false;
        if (fields.size() == 4 && fields[0] == "boot") {
            const qint64 written = fields[2].toLongLong(&ok);
            const QDateTime wall = Minute(fields[3]);
            if (!ok || !wall.isValid())
                return state;
            shift = !boot.id.isEmpty() && fields[1] == boot.id
                        ? 0
                        : boot.msecs - written - std::max<qint64>(0, wall.msecsTo(nowUtc));
        } else if (fields.size() == 4 && fields[0] == "judged" && shift) {
            const Range range{Minute(fields[1]), Minute(fields[2]), fields[3].toLongLong(&ok)};
            if (ok && range.from.isValid() && range.to.isValid() && range.from <= range.to)
                state.ranges_.append({range.from, range.to, range.grown + *shift});
        }
    }
    std::sort(state.ranges_.begin(), state.ranges_.end(),
              [](const Range& a, const Range& b) { return a.from < b.from; });
    return state;
}

QByteArray ScheduleScannerState::Text(const Clock::BootTime& boot, const QDateTime& nowUtc) const {
    QByteArray text = LastScan ? MinuteText(*LastScan) : QByteArray("-");
    text += "\nboot " + (boot.id.isEmpty() ? QByteArray("-") : boot.id) + ' ' +
            QByteArray::number(boot.msecs) + ' ' + MinuteText(nowUtc) + '\n';
    for (const Range& range : ranges_)
        text += "judged " + MinuteText(range.from) + ' ' + MinuteText(range.to) + ' ' +
                QByteArray::number(range.grown) + '\n';
    return text;
}

bool ScheduleScannerState::Judged(const QDateTime& wall) const {
    return std::any_of(ranges_.begin(), ranges_.end(),
                       [&](const Range& range) { return range.from <= wall && wall <= range.to; });
}

void ScheduleScannerState::Add(const QDateTime& wall, qint64 bootMsecs) {
    const auto after = std::find_if(ranges_.begin(), ranges_.end(),
                                    [&](const Range& range) { return wall < range.from; });
    ranges_.insert(after, {wall, wall, bootMsecs});
    // Ranges that now meet or overlap become one.
    QList<Range> merged;
    for (const Range& range : std::as_const(ranges_)) {
        if (!merged.isEmpty() && range.from <= merged.last().to.addSecs(60)) {
            merged.last().to = std::max(merged.last().to, range.to);
            merged.last().grown = std::max(merged.last().grown, range.grown);
        } else {
            merged.append(range);
        }
    }
    ranges_ = merged;
}

void ScheduleScannerState::Forget(qint64 bootMsecs) {
    ranges_.removeIf([&](const Range& range) { return bootMsecs - range.grown > DayMsecs; });
    // A range's minutes were judged one after the other up to its last: those judged more than
    // a day ago go.
    for (Range& range : ranges_)
        range.from =
            std::max(range.from, range.to.addMSecs(-(DayMsecs - (bootMsecs - range.grown))));
}

} // namespace Tavrels
