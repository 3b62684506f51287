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
    // The same with the bytes of the file open at sourceFd, read to its end in pieces.
    static std::optional<StagedFile> Copy(const QString& target, const QString& namePrefix,
                                          int sourceFd, AtomicFile::NewFileMode mode);

    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&&) = delete;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();

    // Its name in the folder.
    QString FileName() const;
    // Replaces the target; on failure the new file goes.
    bool RenameOverTarget();
    // Gives the target this file's bytes only when there is no target yet (a second name, never
    // a replacement); the staged name goes either way. False with errno EEXIST when there was.
    bool LinkAsTarget();
    // Lets the file stay for a later rename (by a journal that names it); its name.
    QString Keep();

private:
    using Fill = bool (*)(int fd, const void* source);
    static std::optional<StagedFile> Make(const QString& target, const QString& namePrefix,
                                          Fill fill, const void* source,
                                          AtomicFile::NewFileMode mode);
    StagedFile(QByteArray path, QByteArray target, int fd);
    void Close();

    QByteArray path_;
    QByteArray target_;
    int fd_ = -1;
    bool settled_ = false; // renamed or kept
};

} // namespace Platform
