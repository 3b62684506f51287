#pragma once

#include "platform/files/AtomicFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Platform {

// Changes several files of one folder as one: all of them or none. Every new file is first
// written beside its target and synced, and every file a step replaces or removes gets a
// second name; then a journal naming the steps is written in one step, the steps are done and
// the journal goes. A step that fails undoes the ones before it, through the second names, so
// the folder is as before and the next change can go ahead. A writer killed before the journal
// leaves the old files; one killed after it leaves a journal that the next Recover completes
// (or undoes, when a step cannot be done). So a reader that recovers first sees the old group
// or the new one, never a mix. The folder's lock (FolderLock) is held throughout.
//
// Remove, Move and ReplaceLine may name a file outside the folder by a relative path
// ("../queues.dll") on the same file system; the journal and the second names stay in the folder,
// and a line file's own folder is locked too.
class AtomicFileGroup {
public:
    explicit AtomicFileGroup(QString folder);

    // The steps, done in the order given. Names are file names inside the folder.
    void Replace(const QString& fileName, const QByteArray& bytes);
    // The new bytes made from the current ones, read under the lock (AtomicFile::Update's
    // rules: an unreadable file or an edit that gives nothing fails the whole group).
    void Update(const QString& fileName, const AtomicFile::Edit& edit);
    void Remove(const QString& fileName);
    // Never over an existing file: Commit refuses when the target exists.
    void Move(const QString& fromName, const QString& toName);
    // Every line equal to oldLine becomes newLine, one line where the first stood (none when
    // newLine is empty or already there); a missing file, or one without the line, stays as it
    // is. Done after every other step, on the file as it then stands under its folder's lock,
    // and done again by a Recover, so lines others add meanwhile stay. At most one a group.
    void ReplaceLine(const QString& fileName, const QString& oldLine, const QString& newLine);

    // Nothing when every step is done, else the path of the first file that could not be
    // written or moved; the folder's files are then as before (should even the undoing fail,
    // the next Recover undoes the rest).
    std::optional<QString> Commit() const;

    // Completes the group of a writer that was killed after its journal, or undoes it when one
    // of its steps cannot be done, and removes the new files of one killed before it. Cheap
    // when there is nothing to do.
    static void Recover(const QString& folder);

    static constexpr const char* JournalName = ".corvimo-journal";
    static constexpr const char* StagePrefix = ".corvimo-stage-";

private:
    struct Step {
        char Kind; // 'R' replace, 'D' remove, 'M' move, 'L' line
        QString Name;
        QString Other; // the target of a move, the old line
        AtomicFile::Edit Edit;
        QString Line; // the new line
    };
    QString folder_;
    QList<Step> steps_;
};

} // namespace Platform
