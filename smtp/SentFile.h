#pragma once

#include <QFile>
#include <QString>

#include <optional>
#include <sys/stat.h>

namespace Qpx {

// A file read for sending, to its end whatever size the file system claims for it (files under
// /proc claim none). One that grows while it is read goes out as it stood when reading began;
// one that ends before that size while it changed cannot be sent.
class SentFile {
public:
    // False when the file cannot be read (gone, not a stored file, no access).
    bool Open(const QString& path);
    // Fills into with up to room bytes; fewer only at the end. Nothing on a failure, which
    // Failure() then gives.
    std::optional<qsizetype> Fill(char* into, qsizetype room);
    QString Failure() const { return failure_; }

private:
    // Whether the file's size or time of change differs from when reading began.
    bool Changed() const;
    // How much the next read may take: up to the size seen at the start, and past it only
    // while the file has not changed since.
    qint64 Allowed(qint64 want);

    QFile file_;
    struct stat began_ {};
    qint64 read_ = 0;
    bool toEnd_ = false; // past the size seen at the start, the file unchanged
    bool ended_ = false;
    QString failure_;
};

} // namespace Qpx
