#pragma once

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include "platform/files/StoredFile.h"

#include <atomic>

namespace Mailcore {

// Copies and deletes parts of a data folder without ever following a link, and remembers every
// path that failed, so a run can carry on and still say what it left out. Each file is written
// to a new file beside its target and renamed over it, so a reader (the scheduler) sees the old
// file or the new one, never a part of either.
class TreeCopier {
public:
    using Kind = Platform::StoredFile::Kind;

    // stop, when given, is set from another thread to end the run before its next step.
    explicit TreeCopier(const std::atomic<bool>* stop = nullptr) : stop_(stop) {}

    // Every source file is read through Platform::StoredFile: a pipe, a device or a file above
    // its kind's size is refused at once, named in Failures, and the run goes on without it.
    // Whatever the folders hold is no larger than a template body may be.
    static constexpr Kind AnyFile = Kind::Content;

    // Copies the regular file source over target.
    bool CopyFile(const QString& source, const QString& target, Kind kind = AnyFile);

    // Merges the folder source into target, at every depth: source's files replace files of the
    // same name, files only target holds stay. The source paths in skip, and the lock and
    // temporary files of the data store's writers, are left out.
    bool MergeFolder(const QString& source, const QString& target, const QSet<QString>& skip = {});

    // Deletes a file, or a folder with everything in it; a link is deleted itself. A path that
    // is not there is no failure.
    bool Remove(const QString& path);

    // Makes bytes the whole content of target.
    bool WriteFile(const QString& target, const QByteArray& bytes);

    // The bytes of a regular file that is no link; nothing for a missing file.
    bool ReadFile(const QString& path, QByteArray& bytes, Kind kind);

    // Makes target a folder, its parent must exist; an existing folder stays.
    bool MakeFolder(const QString& target);

    // Records a failure of some other step. Every failure goes through the error policy.
    void Fail(const QString& path);

    // True once the run was asked to stop: the step in hand ends, no other begins.
    bool Stopping() const { return stop_ && stop_->load(); }

    // The paths that failed, in the order met.
    const QStringList& Failures() const { return failures_; }

private:
    bool failed(const QString& path);
    // Opens a source file for CopyFile; a failure is recorded.
    bool openSource(const QString& path, Kind kind, QFile& file);

    const std::atomic<bool>* stop_;
    QStringList failures_;
};

} // namespace Mailcore
