/*
 * Answers from the set check when there is one, otherwise from QStorageInfo, where a path it
 * cannot look at counts as writable.
 */
#include "platform/files/ReadOnlyVolume.h"

#include <QStorageInfo>

namespace Platform {
namespace {

ReadOnlyVolume::Check& override() {
    static ReadOnlyVolume::Check check;
    return check;
}

} // namespace

bool ReadOnlyVolume::Holds(const QString& path) {
    if (override())
        return override()(path);
    const QStorageInfo storage(path);
    return storage.isValid() && storage.isReadOnly();
}

void ReadOnlyVolume::SetCheck(Check check) {
    override() = std::move(check);
}

} // namespace Platform
