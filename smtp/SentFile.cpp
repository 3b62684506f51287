/*
 * Reads a file opened as a copied stored file in chunks, measured against the fstat taken at Open.
 * Fill loops, asking Allowed how much each read may take: up to the size seen at Open, and past it
 * only if Changed finds the size and modification time as they were.
 */
#include "smtp/SentFile.h"

#include "platform/files/StoredFile.h"

namespace Qpx {

bool SentFile::Open(const QString& path) {
    return Platform::StoredFile::Open(path, Platform::StoredFile::Kind::Copied, file_) &&
           ::fstat(file_.handle(), &began_) == 0;
}

bool SentFile::Changed() const {
    struct stat now {};
    return ::fstat(file_.handle(), &now) != 0 || now.st_size != began_.st_size ||
           now.st_mtim.tv_sec != began_.st_mtim.tv_sec ||
           now.st_mtim.tv_nsec != began_.st_mtim.tv_nsec;
}

qint64 SentFile::Allowed(qint64 want) {
    if (read_ < began_.st_size)
        return qMin<qint64>(want, began_.st_size - read_);
    // The check past the starting size runs once; if it passes, later reads go on without it until
    // read returns nothing.
    if (!toEnd_) {
        // The size claimed is reached: more is read only from a file nobody changed.
        ended_ = Changed();
        toEnd_ = !ended_;
    }
    return ended_ ? 0 : want;
}

std::optional<qsizetype> SentFile::Fill(char* into, qsizetype room) {
    qsizetype got = 0;
    while (got < room && !ended_) {
        const qint64 want = Allowed(room - got);
        if (want == 0)
            break;
        const qint64 n = file_.read(into + got, want);
        if (n < 0) {
            failure_ = file_.errorString();
            return std::nullopt;
        }
        if (n == 0) {
            ended_ = true;
            // Ending short of the starting size fails only if the file also changed since Open.
            if (read_ < began_.st_size && Changed()) {
                failure_ = QStringLiteral("changed while it was being sent");
                return std::nullopt;
            }
            break;
        }
        got += n;
        read_ += n;
    }
    return got;
}

} // namespace Qpx
