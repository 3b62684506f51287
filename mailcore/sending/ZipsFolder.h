#pragma once

#include <QString>

namespace Mailcore {

// The folder that holds the archives of one program's sends. The main program's archives
// stand in zips itself; the scheduler's in a sub-folder of it, which the main program's
// clean-up never touches.
class ZipsFolder {
public:
    static constexpr auto SchedulerSubFolder = "scheduler";
    static constexpr int MaxNumber = 9999;

    explicit ZipsFolder(QString path);
    // The archive folder of the sending mode "M" or "A".
    static ZipsFolder ForMode(const QString& zipsPath, const QString& mode);

    const QString& Path() const { return path_; }
    // Only a non-empty absolute path is cleaned or written to.
    bool IsReal() const;

    // Deletes every file of the folder (read-only ones too), never its sub-folders.
    void Clean() const;

    // <folder>/<name>.zip, or the first free <k><name>.zip for k = 0..9999; the first name
    // when all are taken.
    QString FreeArchivePath(const QString& itemName) const;

private:
    QString path_;
};

} // namespace Mailcore
