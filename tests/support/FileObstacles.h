#pragma once

#include "platform/files/StoredFile.h"
#include "platform/text/TextLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <tuple>

namespace Testing {

// What can stand in a stored file's place instead of the file: a pipe, a link to an endless
// device, a huge sparse file, a folder. Made without opening the pipe, which would wait.
enum class Obstacle { Pipe, Device, Sparse, Folder };

inline constexpr struct {
    const char* name;
    Obstacle obstacle;
} Obstacles[] = {{"pipe", Obstacle::Pipe},
                 {"link to /dev/zero", Obstacle::Device},
                 {"2 GB sparse file", Obstacle::Sparse},
                 {"folder", Obstacle::Folder}};

// Removes whatever stands at path (an empty folder included).
inline void ClearObstacle(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) {
        ASSERT_TRUE(QDir().rmdir(path)) << path.toStdString();
    } else if (info.exists() || info.isSymLink()) {
        ASSERT_TRUE(QFile::remove(path)) << path.toStdString();
    }
}

inline void PutObstacle(const QString& path, Obstacle obstacle) {
    ClearObstacle(path);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    switch (obstacle) {
    case Obstacle::Pipe:
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
        break;
    case Obstacle::Device:
        ASSERT_TRUE(QFile::link("/dev/zero", path)) << path.toStdString();
        break;
    case Obstacle::Sparse: {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        ASSERT_TRUE(file.resize(qint64(2) << 30)); // no data: costs no disk
        break;
    }
    case Obstacle::Folder:
        ASSERT_TRUE(QDir().mkdir(path)) << path.toStdString();
        break;
    }
}

// A record file that cannot be read: without read right (but for root, who reads it all the
// same), with a line over the readers' limit, and each obstacle in its place; with the reason
// the program names for each.
struct Unreadable {
    QString what;
    std::function<void()> spoil;
    QString why;
};

inline QList<Unreadable> UnreadableRecord(const QString& path) {
    QList<Unreadable> cases = {
        {"line over the limit",
         [path] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             const QByteArray line(Platform::TextLimit::MaxLineBytes + 1, 'x');
             ASSERT_EQ(file.write(line + "\r\n"), line.size() + 2);
         },
         Platform::TextLimit::Refusal(path)}};
    if (::geteuid() != 0) {
        for (const auto& [what, permissions] :
             {std::pair("no read right", QFile::Permissions()),
              std::pair("write-only", QFile::Permissions(QFile::WriteOwner))})
            cases.append(
                {what,
                 [path, permissions] { ASSERT_TRUE(QFile::setPermissions(path, permissions)); },
                 Platform::StoredFile::Unread(path, EACCES)});
    }
    for (const auto& o : Obstacles)
        cases.append({o.name, [path, o] { PutObstacle(path, o.obstacle); },
                      Platform::StoredFile::Refusal(path, Platform::StoredFile::Kind::Record)});
    return cases;
}

// What stands at path as the file system knows it (device, inode, type and permissions; all
// zero when nothing does): a file replaced, even by the same bytes, has another.
inline std::tuple<dev_t, ino_t, mode_t> Identity(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {status.st_dev, status.st_ino, status.st_mode};
}

// The peak resident size of a running process in MB (its VmHWM), or -1 when it is not known.
inline qint64 PeakMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
}

} // namespace Testing
