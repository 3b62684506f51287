#include "platform/files/WriteFaults.h"

#include <atomic>

namespace Platform {

namespace {

std::atomic<int> remaining{-1};      // -1: not armed
std::atomic<int> stepsRemaining{-1}; // -1: not armed
std::atomic<bool> syncsFail{false};

// Counts an armed seam down; True once it reaches 0.
bool countDown(std::atomic<int>& left) {
    int now = left.load();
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

void WriteFaults::FailSyncs() {
    syncsFail = true;
}

void WriteFaults::Clear() {
    remaining = -1;
    stepsRemaining = -1;
    syncsFail = false;
}

bool WriteFaults::SyncFails() {
    return syncsFail;
}

bool WriteFaults::NextFails() {
    return countDown(remaining);
}

bool WriteFaults::NextStepFails() {
    int expected = 0;
    return countDown(stepsRemaining) && stepsRemaining.compare_exchange_strong(expected, -1);
}

} // namespace Platform
