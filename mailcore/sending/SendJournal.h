#pragma once

#include "platform/files/AtomicFileAppender.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace Mailcore {

// The durable record of one send run, so that a run that is cut off (killed, stopped, the
// machine down) and started again sends nobody a second message and leaves nobody out. Just
// before a message's final dot goes to the server the journal records its recipient, and syncs
// it once the dot is out; after the server's answer, the result. A recipient whose message may
// have reached the server is never sent to again. The recipient is written before the dot but
// synced after it, so that a kill (which keeps written bytes) between the record and the dot is
// a window of two system calls, not of a disk sync. That sync runs while the answer is awaited
// and ends before the next recipient's dot, so at most one recipient whose dot is out lacks a
// synced record, as when it was awaited. A refusal is synced at once; an acceptance with the
// next record (the next dot, Done, or Sync before a pause and when a run stops): a power cut
// before then leaves that recipient unanswered, still never sent to again. The file stays open
// from the first record until Remove or the last copy of the journal goes.
class SendJournal {
public:
    // The entry a bulk message is recorded under.
    static constexpr auto Bulk = "*";

    // No path: nothing is recorded.
    explicit SendJournal(QString path = {});

    // The journal of the run named by key, in folder.
    static SendJournal For(const QString& folder, const QString& key);

    // What earlier runs of this journal got to.
    struct Record {
        QStringList sent;       // accepted, or the end of data sent without an answer recorded
        QStringList failed;     // tried and refused
        QStringList unanswered; // of sent: the end of data went out, no answer recorded
        QString last;           // the last recipient served
        bool done = false;      // the run ended; only its clean-up was missing
        // How often each entry was served, sent or failed.
        QHash<QString, int> Served() const;
        bool Empty() const { return sent.isEmpty() && failed.isEmpty(); }
    };
    Record Read() const;

    // Entry's final dot is about to go out: written, not yet synced. The sync started for the
    // message before is waited for first.
    void Ending(const QString& entry) const;
    // The final dot went out: what Ending wrote starts going to the disk while the server's
    // answer is awaited.
    void StartSync() const;
    // What the journal wrote goes to the disk: before a pause between messages, when a run
    // stops.
    void Sync() const;
    // The server's answer for entry's message; a refusal is synced at once, an acceptance
    // with the next record.
    void Result(const QString& entry, bool sent) const;
    // Every recipient was served: a cut-off clean-up must not send again.
    void Done() const;
    // Forgets the run.
    void Remove() const;

    const QString& Path() const { return path_; }
    bool Kept() const { return !path_.isEmpty(); }

private:
    void WaitForSync() const;
    void Add(const QString& kind, const QString& entry = {},
             Platform::AtomicFile::Durability durability =
                 Platform::AtomicFile::Durability::Synced) const;

    QString path_;
    std::shared_ptr<Platform::AtomicFile::Appender> file_;
};

} // namespace Mailcore
