#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

struct stat;

namespace Platform {

// The one way a stored file is opened for reading. Only a regular file is read: the name is
// opened without waiting (a pipe put in its place cannot hold the reader) and the opened file
// is checked, so a link to a device, a pipe or a socket is refused as well; and only up to the
// size its kind may have, so a huge file cannot take the memory. A refused file, and one that
// is there but cannot be read, is named on standard error; the caller names it in its log or
// box and skips it.
class StoredFile {
public:
    // What a file holds; each kind has its largest size (Limit).
    enum class Kind {
        Record,  // record, list, queue, option, head, schedule and state files
        Content, // template bodies and signature texts
        Journal, // the journal of a send run, one line per recipient
        Log,     // the month's sending log: appended to, only its last byte is read
        Copied,  // a file copied in pieces, never held whole
        Key,     // a secret's key: a few bytes, never read through a link
    };
    static qint64 Limit(Kind kind);

    enum class Status { Read, Missing, Refused, Failed };
    struct Result {
        Status status = Status::Failed;
        QByteArray bytes;
        QString why; // of a file refused or not read, naming it
        bool Ok() const { return status == Status::Read; }
    };

    // The whole file.
    static Result Read(const QString& fileName, Kind kind);

    // A descriptor of the regular file open for reading (close-on-exec), its status in status;
    // -1 when it cannot be opened (errno set) or is refused (errno EINVAL for a file that is not
    // regular, EFBIG for one above the limit; the refusal is reported).
    static int Open(const QString& fileName, Kind kind, struct stat& status);
    // The same descriptor, handed to file (which closes it); False when there is none.
    static bool Open(const QString& fileName, Kind kind, QFile& file);

    // Checks a file opened for writing without waiting in the same way (the log's and the
    // journal's appends): fd, or -1 with errno ENXIO for a pipe that had no reader. False with
    // errno EINVAL, reported, when it is no regular file.
    static bool Regular(int fd, const QString& fileName);

    // Why fileName, which is there, cannot be read whole (refused or failed, naming it); empty
    // when it reads or is missing.
    static QString Problem(const QString& fileName, Kind kind);

    // Why fileName was refused, for the log and the user.
    static QString Refusal(const QString& fileName, Kind kind);
    // Why fileName could not be read (errno as the open or read left it).
    static QString Unread(const QString& fileName, int error);
    // The reason for errno as a failed open or append sets it, refusals included.
    static QString Reason(int error);
};

} // namespace Platform
