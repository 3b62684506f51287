#include "platform/files/AtomicFile.h"

#include <QSaveFile>

namespace Platform {

bool AtomicFile::Replace(const QString& fileName, const QByteArray& bytes) {
    QSaveFile file(fileName);
    // Unbuffered, because a buffered QSaveFile commits after a short write (a full disk) as if
    // every byte had been written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace Platform
