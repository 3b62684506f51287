#pragma once

#include "platform/files/AtomicFile.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace Platform {

// A new file written whole beside its target and synced, to take the target's place by a
// rename. It gets the target's mode and, when root writes it, the target's owner; a file for a
// new target gets the mode the process's umask gives, and OwnerOnly always 0600. It is locked
// (flock) while this object holds it open, so that a clean-up of stale files leaves it alone,
// and it is removed again unless it was renamed or kept.
class StagedFile {
public:
    // Named namePrefix and six random characters, in the target's folder. Nothing, and no file
    // left behind, when it could not be written whole.
    static std::optional<StagedFile> Write(const QString& target, const QString& namePrefix,
                                           const QByteArray& bytes, AtomicFile::NewFileMode mode);

    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&&) = delete;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();

    // Its name in the folder.
    QString FileName() const;
    // Replaces the target; on failure the new file goes.
    bool RenameOverTarget();
    // Lets the file stay for a later rename (by a journal that names it); its name.
    QString Keep();

private:
    StagedFile(QByteArray path, QByteArray target, int fd);
    void Close();

    QByteArray path_;
    QByteArray target_;
    int fd_ = -1;
    bool settled_ = false; // renamed or kept
};

} // namespace Platform
