/*
 * Maps folder ids to paths on this system. Most come from QStandardPaths writable locations, the
 * rest are fixed paths, and an unknown id gives an empty string.
 */
#include "platform/folders/SpecialFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace Platform {
namespace {

QString Writable(QStandardPaths::StandardLocation location) {
    return QStandardPaths::writableLocation(location);
}

// The first data folder shared by all users (after the user's own).
QString CommonDataFolder() {
    const QStringList folders =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // Index 0 is the user's own folder; with fewer than two entries, a fixed shared folder is
    // used.
    return folders.size() > 1 ? folders.at(1) : QStringLiteral("/usr/local/share");
}

} // namespace

QString SpecialFolders::Path(int id) {
    switch (id) {
    case 0:  // desktop
    case 16: // desktop folder
        // writableLocation can return an empty string when the location cannot be determined.
        return Writable(QStandardPaths::DesktopLocation);
    case 2: // start menu programs
        return Writable(QStandardPaths::ApplicationsLocation);
    case 5: // documents
        return Writable(QStandardPaths::DocumentsLocation);
    case 7: // start-up programs
        // A folder beneath the user's configuration folder, not a standard location of its own.
        return Writable(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
    case 13:
        return Writable(QStandardPaths::MusicLocation);
    case 14:
        return Writable(QStandardPaths::MoviesLocation);
    case 20:
        return Writable(QStandardPaths::FontsLocation);
    case 26: // application data
    case 28: // local application data
        return Writable(QStandardPaths::GenericDataLocation);
    case 32: // internet cache
        return Writable(QStandardPaths::GenericCacheLocation);
    case 35: // application data of all users
        return CommonDataFolder();
    case 36:
        return WindowsFolder();
    case 37:
    // SystemFolderId shares this case with 37, so both give /usr/bin.
    case SystemFolderId:
        return SystemFolder();
    case 38:
        return ProgramFilesFolder();
    case 39:
        return Writable(QStandardPaths::PicturesLocation);
    case 40: // user profile
        return Writable(QStandardPaths::HomeLocation);
    default:
        return {};
    }
}

QString SpecialFolders::SystemFolder() {
    // Fixed paths, the same for every user.
    return QStringLiteral("/usr/bin");
}

QString SpecialFolders::WindowsFolder() {
    return QStringLiteral("/usr");
}

QString SpecialFolders::ProgramFilesFolder() {
    return QStringLiteral("/opt");
}

QString SpecialFolders::UserTempPath() {
    const QString path = QDir::tempPath();
    // Always ends in a slash, so "/tmp" becomes "/tmp/"; MachineTempPath below returns its path
    // without a trailing slash.
    return path.endsWith(u'/') ? path : path + u'/';
}

QString SpecialFolders::MachineTempPath() {
    return QStringLiteral("/tmp");
}

} // namespace Platform
