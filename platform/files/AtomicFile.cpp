#include "platform/files/AtomicFile.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace Platform {

bool AtomicFile::Replace(const QString& fileName, const QByteArray& bytes) {
    // A link keeps pointing at the file it names; that file gets the new content.
    const QFileInfo named(fileName);
    const QFileInfo target(named.isSymLink() ? named.symLinkTarget() : fileName);
    // The new file's name starts with ".", so no listing of the folder by a pattern such as
    // "sche_*" ever sees it.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return false;
    // flush() reports a short write (a full disk) that write() into the buffer does not.
    if (temp.write(bytes) != bytes.size() || !temp.flush() || ::fsync(temp.handle()) != 0)
        return false;
    const QFileDevice::Permissions keep = target.exists()
                                              ? target.permissions()
                                              : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther;
    temp.setPermissions(keep);
    if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return false;
    temp.setAutoRemove(false);
    return true;
}

} // namespace Platform
