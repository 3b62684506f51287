#include "scheduler/FolderClaim.h"

#include "mailcore/data/DataFolders.h"
#include "platform/files/FolderLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace Tavrels {

namespace {

// Sets a flag for the life of the object.
class Raised {
public:
    explicit Raised(bool& flag) : flag_(flag) { flag_ = true; }
    ~Raised() { flag_ = false; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;

private:
    bool& flag_;
};

QString MarkOf(const QString& folder) {
    return folder + u'/' + QLatin1String(Platform::FolderLock::FileName);
}

} // namespace

FolderClaim::FolderClaim(const QString& folder, QStringList marked, std::function<void()> claimed,
                         std::function<void(const QString&)> lost, Waiting waiting)
    : lock_(folder, QLatin1String(Mailcore::DataFolders::SchedulerProgram),
            Platform::FolderInstanceLock::Hold::FileAndFolder),
      marked_(std::move(marked)), claimed_(std::move(claimed)), lost_(std::move(lost)),
      waiting_(std::move(waiting)), folder_(QDir::cleanPath(folder)) {
    if (!waiting_.pause)
        waiting_.pause = [this] {
            PauseForEvents();
        };
    if (!waiting_.elapsed)
        waiting_.elapsed = [clock = QElapsedTimer()]() mutable {
            if (!clock.isValid())
                clock.start();
            return clock.elapsed();
        };
    tick_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, [this] { Check(); });
}

void FolderClaim::Watch(State state) {
    if (const QStringList watched = watcher_.directories(); !watched.isEmpty())
        watcher_.removePaths(watched);
    if (state == State::Held) {
        const QFileInfo folder(folder_);
        QStringList paths{folder.absolutePath(), folder_};
        if (const QFileInfo locks(folder_ + u'/' +
                                  QLatin1String(Platform::FolderInstanceLock::FolderName));
            locks.isDir())
            paths << locks.filePath();
        watcher_.addPaths(paths);
    }
    // A folder that is not whole is looked at every second until it settles. Judged once the
    // notices are set up, so that a change in between is either seen here or told by them.
    const bool whole = state == State::Held && Whole();
    timer_.start(whole ? HeldCheckIntervalMs : CheckIntervalMs);
}

FolderClaim::State FolderClaim::Start() {
    const State state = [this] {
        const Raised making(making_);
        return lock_.Take();
    }();
    held_ = state == State::Held;
    if (held_) {
        MakeMarks();
        Mark();
    }
    if (state == State::Held || state == State::NoFolder)
        Watch(state);
    else
        ended_ = true;
    return state;
}

bool FolderClaim::Holds() {
    Check();
    return held_ && !ended_;
}

void FolderClaim::Check() {
    if (ended_)
        return;
    // A folder put in the place of the held one may still be being copied in: it is taken once
    // it has been still, so that its copy is not stopped by a file made in it.
    if (held_ && lock_.OtherAtPath()) {
        // One that another scheduler holds already is being copied no more: it is given up.
        if (Platform::FolderInstanceLock::Holder(
                folder_, QLatin1String(Mailcore::DataFolders::SchedulerProgram))
                .Valid()) {
            ended_ = true;
            timer_.stop();
            return lost_({});
        }
        if (!Still()) {
            timer_.start(CheckIntervalMs);
            return;
        }
    }
    const QString before = lock_.HeldIdentity();
    const State state = [this] {
        // A folder put in the place of the held one gets its lock file: it is not on its way out.
        const Raised making(making_);
        return lock_.Take();
    }();
    if (state == State::Held && held_ && lock_.HeldIdentity() != before)
        replaced_ = true;
    switch (state) {
    case State::Held:
        if (!std::exchange(held_, true)) {
            MakeMarks();
            Mark();
            claimed_();
        } else if (!Whole()) {
            Settled();
        }
        Watch(state);
        return;
    case State::NoFolder: // nothing there to send from; a lock held before is kept
        Watch(state);
        return;
    case State::HeldElsewhere:
        ended_ = true;
        timer_.stop();
        return lost_({});
    case State::Unusable:
        ended_ = true;
        timer_.stop();
        return lost_(lock_.Error());
    }
}

bool FolderClaim::Whole() const {
    return lock_.HeldAtPath() && lock_.FileAtPath() &&
           std::all_of(marks_.cbegin(), marks_.cend(),
                       [](const QString& mark) { return QFileInfo::exists(mark); });
}

bool FolderClaim::MayMake(const QString& path) {
    // Only a folder this process serves is guarded: a claim that failed writes its reason.
    if (making_ || !held_ || ended_ || !QDir::cleanPath(path).startsWith(folder_ + u'/'))
        return true;
    // A folder put in the place of the held one since the last look is taken in turn first.
    if (!lock_.HeldAtPath())
        Check();
    return !ended_ && Whole();
}

void FolderClaim::MakeMarks() {
    // The lock folder too, where every mark is in place: a folder being deleted has lost some.
    const bool marked = !marks_.isEmpty() &&
                        std::all_of(marks_.cbegin(), marks_.cend(),
                                    [](const QString& mark) { return QFileInfo::exists(mark); });
    const Raised making(making_);
    lock_.RemakeFile(marked);
    for (const QString& folder : std::as_const(marked_))
        if (QFileInfo(folder).isDir())
            Platform::FolderLock::MakeFile(folder);
}

void FolderClaim::Mark() {
    marks_.clear();
    for (const QString& folder : std::as_const(marked_))
        if (const QString mark = MarkOf(folder); QFileInfo::exists(mark))
            marks_ << mark;
    changes_.clear();
}

bool FolderClaim::Settled() {
    if (!lock_.HeldAtPath() || !Still())
        return false;
    MakeMarks();
    Mark();
    return Whole();
}

bool FolderClaim::Still() {
    bool quiet = !changes_.empty();
    for (const auto& changes : changes_)
        quiet = changes->Unchanged() && quiet; // each one read, so that the next look starts anew
    if (!quiet) {
        // Watched afresh: parts may have gone or come back.
        changes_.clear();
        QStringList parts{folder_,
                          folder_ + u'/' + QLatin1String(Platform::FolderInstanceLock::FolderName)};
        parts += marked_;
        for (const QString& part : std::as_const(parts))
            if (QFileInfo(part).isDir()) {
                changes_.push_back(std::make_unique<FolderChanges>(part));
                changes_.back()->Unchanged();
            }
        stillSince_ = waiting_.elapsed();
        return false;
    }
    return waiting_.elapsed() - stillSince_ >= waiting_.settleMs;
}

FolderPresence FolderClaim::Await(bool writeFailed) {
    Check();
    if (ended_)
        return FolderPresence::Gone;
    bool away = !Whole();
    // Another folder in its place (a copy put back, a backup restored): the run's files are
    // there now, and a write that failed meanwhile is done again there.
    if (!away && std::exchange(replaced_, false))
        return FolderPresence::Back;
    // A write that failed in a folder that looks whole may be the first sign of its going: it is
    // judged once the folder has been still.
    if (!away && !writeFailed)
        return FolderPresence::Here;
    const auto sayAway = [this] {
        qWarning("tavrels: the data folder %s is away or being changed; the send run waits for "
                 "it (at most %d minutes)",
                 qUtf8Printable(folder_), waiting_.limitMs / 60000);
    };
    if (away)
        sayAway();
    changes_.clear();
    const qint64 since = waiting_.elapsed();
    while (!waiting_.stop() && waiting_.elapsed() - since < waiting_.limitMs) {
        waiting_.pause();
        Check(); // a folder put in place is locked; one that has been still gets its marks
        if (ended_)
            return FolderPresence::Gone;
        if (!Whole()) {
            if (!std::exchange(away, true))
                sayAway();
        } else if (away) {
            qWarning("tavrels: the data folder %s is back; the send run goes on",
                     qUtf8Printable(folder_));
            replaced_ = false;
            return FolderPresence::Back;
        } else if (Settled()) {
            return FolderPresence::Here;
        }
    }
    qCritical("tavrels: the data folder %s %s", qUtf8Printable(folder_),
              waiting_.stop() ? "was still away when the program was asked to end"
                              : "did not come back in time");
    return FolderPresence::Gone;
}

void FolderClaim::PauseForEvents() {
    // The wait ends at a change the watcher or the one-second look sees, at a stop request,
    // or at the latest after a second.
    tick_.start(CheckIntervalMs);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace Tavrels
