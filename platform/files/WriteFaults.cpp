#include "platform/files/WriteFaults.h"

#include <atomic>

namespace Platform {

namespace {

std::atomic<int> remaining{-1}; // -1: not armed

} // namespace

void WriteFaults::FailAfter(int successfulWrites) {
    remaining = successfulWrites;
}

void WriteFaults::Clear() {
    remaining = -1;
}

bool WriteFaults::NextFails() {
    int left = remaining.load();
    while (left > 0 && !remaining.compare_exchange_weak(left, left - 1)) {
    }
    return left == 0;
}

} // namespace Platform
