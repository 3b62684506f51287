#pragma once

#include "platform/files/AtomicFile.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <sys/types.h>

namespace Platform {

// Adds to one file many times over one opening, for a writer that adds line after line (a send
// run's journal). An opening is kept only while the file at the path is the one it holds: a file
// moved away or replaced (its folder swapped for a copy) is let go, and the file that stands at
// the path then is first brought up to what this writer wrote (CatchUp): a copy taken while the
// writer went on lacks the lines added since. One removed with nothing in its place fails the
// next line, and what it held is kept (Written) for a writer that takes up where it is back.
// Each Append is whole or taken back, as AtomicFile::Append's, and a failed first line leaves no
// file behind. It takes no folder lock: meant for a file that only this object writes and nothing
// rewrites.
class AtomicFile::Appender {
public:
    // The file is opened (created when missing) by the first Append.
    explicit Appender(QString fileName);
    ~Appender();
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;

    bool Append(const QByteArray& bytes, Durability durability = Durability::Synced);
    // What the file held through this opening, or through the last one when it was removed;
    // nothing when that is not known.
    std::optional<QByteArray> Written() const;
    // Makes the file at the path begin with written (synced): the lines it lacks are added,
    // and a file that holds anything else is replaced whole. It is made where it is missing,
    // when its folder allows.
    bool CatchUp(const QByteArray& written);
    // Waits until what was appended through it is on the disk.
    bool Sync();
    // Asks for what was appended so far to go to the disk, on a thread the appender keeps for
    // it, and returns at once: the caller goes on while the disk works. Asked while a sync
    // runs, it is covered by the next one, with whatever else was asked meanwhile.
    void StartSync();
    // Waits until what StartSync asked for is on the disk; False when a sync failed.
    bool WaitForSync();
    // Without waiting: a sync StartSync asked for failed since the last report.
    bool SyncFailed();
    // Lets go of the file (after a started sync), before it is removed for instance.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

private:
    bool Open();
    // The file held is still the one at the path.
    bool AtPath() const;
    // The bytes of the opening, read back; nothing when they cannot be.
    std::optional<QByteArray> ReadHeld() const;
    bool WriteAll(const QByteArray& bytes, Durability durability);

    QString path_;
    int fd_ = -1;
    struct Syncer;
    std::unique_ptr<Syncer> syncer_;    // from the first StartSync until Close
    bool syncFailed_ = false;           // a started sync failed and was not reported yet
    off_t size_ = 0;                    // the file's length: a failed line is cut back to it
    quint64 appends_ = 0;               // whole lines appended through this opening
    bool created_ = false;              // made by this opening, and no line in it yet
    std::optional<QByteArray> removed_; // what the opening held when its file was removed
};

} // namespace Platform
