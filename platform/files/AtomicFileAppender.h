#pragma once

#include "platform/files/AtomicFile.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace Platform {

// Adds to one file many times over one opening, for a writer that adds line after line (a send
// run's journal). Each Append is whole or taken back, as AtomicFile::Append's, and a failed
// first line leaves no file behind. It takes no folder lock: meant for a file that only this
// object writes and nothing rewrites.
class AtomicFile::Appender {
public:
    // The file is opened (created when missing) by the first Append.
    explicit Appender(QString fileName);
    ~Appender();
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;

    bool Append(const QByteArray& bytes, Durability durability = Durability::Synced);
    // Waits until what was appended through it is on the disk.
    bool Sync();
    // Starts taking what was appended so far to the disk, on a thread the appender keeps for
    // it, and returns at once: the caller goes on while the disk works.
    void StartSync();
    // Waits for the sync StartSync began; False when it failed.
    bool WaitForSync();
    // Lets go of the file (after a started sync), before it is removed for instance.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

private:
    bool Open();

    QString path_;
    int fd_ = -1;
    struct Syncer;
    std::unique_ptr<Syncer> syncer_; // from the first StartSync until Close
    bool syncFailed_ = false;        // a started sync failed and was not reported yet
    bool created_ = false;           // made by this opening, and no line in it yet
};

} // namespace Platform
