/*
 * Holds one process-wide creation rule in a function-local static; Allows consults it, and
 * MakePath builds missing folders from the top down, asking the rule for each one.
 */
#include "platform/files/CreationGate.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <utility>

namespace Platform {

namespace {

CreationGate::Rule& rule() {
    static CreationGate::Rule current;
    return current;
}

} // namespace

void CreationGate::Set(Rule next) {
    rule() = std::move(next);
}

bool CreationGate::Allows(const QString& path) {
    if (!rule() || rule()(path))
        return true;
    // Set so that a refused creation looks to callers like a missing path.
    errno = ENOENT;
    return false;
}

bool CreationGate::MakePath(const QString& folder) {
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    const QString parent = info.absolutePath();
    return parent != info.absoluteFilePath() && MakePath(parent) && Allows(folder) &&
           QDir().mkdir(folder);
}

} // namespace Platform
