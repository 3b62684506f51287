#pragma once

#include <QByteArray>

namespace Platform {

// The one write loop of every file writer here: all bytes or a failure, through the
// write-fault seam (WriteFaults). A write past the process's file-size limit fails (EFBIG)
// instead of ending the process by SIGXFSZ, so the writer can take its partial bytes back.
class FileWrite {
public:
    static bool All(int fd, const QByteArray& bytes);
};

} // namespace Platform
