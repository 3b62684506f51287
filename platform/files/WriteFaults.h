#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// A test seam for write failures that root cannot be made to meet through permissions: once
// armed, every file write after the given number of successful ones fails as an I/O error.
// The steps of a file group (its renames and removals) have a seam of their own, which fails
// one step only, as a single bad rename does.
class WriteFaults {
public:
    static void FailAfter(int successfulWrites);
    static void FailStepAfter(int successfulSteps);
    // Every step that renames, replaces or removes the file fails, as for a file marked
    // immutable, until Clear.
    static void FailStepsOn(const QString& fileName);
    // Every sync an appender runs in the background fails as an I/O error.
    static void FailSyncs();
    static void Clear();
    // Called by every writer before it writes; True means fail this write.
    static bool NextFails();
    // Called by a file group before each step on path (and other, a rename's target); True
    // means fail this step.
    static bool NextStepFails(const QByteArray& path, const QByteArray& other = {});
    // Called by an appender before a background sync; True means fail it.
    static bool SyncFails();
};

} // namespace Platform
