/*
 * Keeps test fault settings in process-wide atomics and a mutex-guarded path; writers poll
 * NextFails, file groups poll NextStepFails, and appenders poll SyncFails.
 */
#include "platform/files/WriteFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <mutex>

namespace Platform {

namespace {

std::atomic<int> remaining{-1};      // -1: not armed
std::atomic<int> stepsRemaining{-1}; // -1: not armed
std::atomic<bool> syncsFail{false};
std::mutex fixedMutex;
QByteArray fixed; // the file no step may change

QByteArray canonical(const QByteArray& path) {
    const QString name = QFile::decodeName(path);
    const QFileInfo info(name);
    const QString folder = info.absoluteDir().canonicalPath();
    // Only the folder is resolved and the file name stays as given, so a file not there yet still
    // compares; an unresolvable folder leaves the path unchanged.
    return folder.isEmpty() ? path : QFile::encodeName(folder + u'/' + info.fileName());
}

// Counts an armed seam down; True once it reaches 0.
bool countDown(std::atomic<int>& left) {
    int now = left.load();
    // Stops at 0 without going below. For example, armed with 1, the first call takes 1 to 0 and
    // returns false, and every later call returns true, so writes keep failing.
    while (now > 0 && !left.compare_exchange_weak(now, now - 1)) {
    }
    return now == 0;
}

} // namespace

void WriteFaults::FailAfter(int successfulWrites) {
    remaining = successfulWrites;
}

void WriteFaults::FailStepAfter(int successfulSteps) {
    stepsRemaining = successfulSteps;
}

void WriteFaults::FailStepsOn(const QString& fileName) {
    const std::lock_guard lock(fixedMutex);
    fixed = canonical(QFile::encodeName(fileName));
}

void WriteFaults::FailSyncs() {
    syncsFail = true;
}

void WriteFaults::Clear() {
    remaining = -1;
    stepsRemaining = -1;
    syncsFail = false;
    const std::lock_guard lock(fixedMutex);
    fixed.clear();
}

bool WriteFaults::SyncFails() {
    return syncsFail;
}

bool WriteFaults::NextFails() {
    return countDown(remaining);
}

bool WriteFaults::NextStepFails(const QByteArray& path, const QByteArray& other) {
    {
        const std::lock_guard lock(fixedMutex);
        if (!fixed.isEmpty() &&
            (canonical(path) == fixed || (!other.isEmpty() && canonical(other) == fixed)))
            return true;
    }
    int expected = 0;
    // Resets 0 to -1, so only one step fails; if another thread reset it first, this step passes.
    return countDown(stepsRemaining) && stepsRemaining.compare_exchange_strong(expected, -1);
}

} // namespace Platform
