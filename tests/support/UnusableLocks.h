#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace Testing {

// The lock files under folder, at any depth.
inline QStringList LocksUnder(const QString& folder) {
    QStringList locks;
    QDirIterator it(folder, {"*.lock"}, QDir::Files | QDir::System | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        locks << it.next();
    return locks;
}

// One way a program's lock file may be found. `refused`: the program must not take it.
struct UnusableLock {
    const char* name;
    std::function<void()> make;
    bool refused = true;
    // Root opens a file of any mode; such a case means something only to an ordinary user.
    bool meaningfulAsRoot = true;
};

// A file another user owns; unprivileged, it gets there only by a link.
inline void PlantAnotherUsersFile(const QString& path) {
    if (::geteuid() == 0) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 12345, 12345), 0);
    } else {
        ASSERT_TRUE(QFile::link("/etc/passwd", path));
    }
}

// The lock in its folder made unusable, and last, without a runtime folder, files another user
// planted in the temporary folder under the names a lock might have there: that lock is taken.
inline std::vector<UnusableLock> UnusableLocks(const QString& folder, const QString& lock,
                                               const QString& temporary,
                                               const QStringList& plantedNames) {
    return {
        {"a folder in the lock's place",
         [=] {
             ASSERT_TRUE(QDir().mkpath(lock));
         }},
        {"mode 000",
         [=] {
             ASSERT_TRUE(QDir().mkpath(folder));
             QFile file(lock);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.setPermissions({}));
         },
         true, false},
        {"another user's file",
         [=] {
             ASSERT_TRUE(QDir().mkpath(folder));
             PlantAnotherUsersFile(lock);
         }},
        {"a lock folder others may write to",
         [=] {
             ASSERT_TRUE(QDir().mkpath(folder));
             ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
         }},
        {"no runtime folder, a planted file in the temporary folder",
         [=] {
             ASSERT_TRUE(QDir().mkpath(temporary));
             for (const QString& name : plantedNames)
                 PlantAnotherUsersFile(temporary + u'/' + name);
         },
         false},
    };
}

} // namespace Testing
