#pragma once

#include "platform/files/AtomicFileAppender.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace Mailcore {

// The durable record of one send run, so that a run that is cut off (killed, stopped, the
// machine down) and started again sends nobody a second message and leaves nobody out. A run
// begins with a synced record: a journal that cannot be written sends nothing. Just before a
// message's final dot goes to the server the journal records its recipient; after the
// server's answer, the result. A recipient whose message may have reached the server is never
// sent to again.
//
// Every record is written before the step it stands for, so a kill (which keeps written bytes)
// loses none. The disk is synced by group commit: once a dot is out, one sync in the background
// covers every record written since the last one, while the next messages go on; records
// written while a sync runs wait for the next. A power cut can at worst lose what the last
// finished sync did not cover, and so send those recipients again. A pause between messages,
// a stopped run and Done wait for the disk. The file stays open from the first record until
// Remove or the last copy of the journal goes.
//
// The first write or sync that fails is kept (Failure) and every later write is refused: a run
// whose record is missing must not send on. A sync found failed stops the run before the next
// dot.
class SendJournal {
public:
    // The entry a bulk message is recorded under.
    static constexpr auto Bulk = "*";

    // No path: nothing is recorded, and every write succeeds.
    explicit SendJournal(QString path = {});

    // What earlier runs of this journal got to.
    struct Record {
        QStringList sent;       // accepted, or the end of data sent without an answer recorded
        QStringList failed;     // tried and refused
        QStringList unanswered; // of sent: the end of data went out, no answer recorded
        QString last;           // the last recipient served
        QString name;           // the name of the template the run sends, as last recorded
        QString id;             // and its id, when it has one
        QString head;           // and its head file's device and inode
        bool done = false;      // the run ended; only its clean-up was missing
        QDateTime written;      // when the last record was written
        QString unreadable;     // why a journal that is there could not be read: send nothing
        // How often each entry was served, sent or failed.
        QHash<QString, int> Served() const;
        bool Empty() const { return sent.isEmpty() && failed.isEmpty(); }
    };
    Record Read() const;

    // The run starts (or takes up after an earlier one): written and synced.
    bool Begin() const;
    // The run sends the template of the name, id and head file (again after a rename or a save):
    // written
    // and synced, so that a journal found by a template's id can be told apart from a copy's,
    // and a queue line left under an old name found again.
    bool Names(const QString& name, const QString& id = {}, const QString& head = {}) const;
    // Entry's final dot is about to go out: written, not yet synced. False when it failed or
    // an earlier sync did, and the dot must not go.
    bool Ending(const QString& entry) const;
    // The final dot went out: what was written goes to the disk in the background, with the
    // sync that runs, if any, or right after it.
    void StartSync() const;
    // What the journal wrote goes to the disk: before a pause between messages, when a run
    // stops.
    bool Sync() const;
    // The server's answer for entry's message, synced with the next dot's records.
    bool Result(const QString& entry, bool sent) const;
    // Every recipient was served: the journal is to be removed, and a run that finds it so
    // starts afresh.
    bool Done() const;
    // What this run's journal held when it was last written, also when its file was removed
    // since (its folder moved away); nothing when that is not known.
    std::optional<QByteArray> Written() const;
    // The journal at the path begins with written (from an earlier journal of this run): a copy
    // of the folder put in place lacks what the run recorded after the copy was taken.
    bool CatchUp(const QByteArray& written) const;
    // Forgets the run; true when no file is left.
    bool Remove() const;

    // The first write or removal that failed: the file and the system's reason; empty while
    // none did.
    QString Failure() const;

    const QString& Path() const { return path_; }
    bool Kept() const { return !path_.isEmpty(); }

private:
    struct State;

    bool WaitForSync() const;
    bool NoSyncFailed() const;
    bool Add(const QString& kind, const QString& entry = {},
             Platform::AtomicFile::Durability durability =
                 Platform::AtomicFile::Durability::Synced) const;
    bool Checked(bool ok, const QString& step) const;

    QString path_;
    std::shared_ptr<State> state_;
};

} // namespace Mailcore
