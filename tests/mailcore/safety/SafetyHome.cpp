/*
 * Gives each test an empty temporary home with its own XDG data and config folders, made by the
 * program's own start-up, and restores both variables afterwards. Read returns empty bytes for a
 * file it cannot open.
 */
#include "SafetyHome.h"

#include "mailcore/ErrorPolicy.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"

#include <QFile>
#include <QFileInfo>

void SafetyHome::SetUp() {
    const bool shm = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    home_ = shm ? std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/corvimo-safety-XXXXXX"))
                : std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(home_->isValid());
    savedData_ = qgetenv("XDG_DATA_HOME");
    savedConfig_ = qgetenv("XDG_CONFIG_HOME");
    // Set before InitDataFolders, so the data paths it builds lie inside this home.
    qputenv("XDG_DATA_HOME", (Home() + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (Home() + "/config").toLocal8Bit());
    Mailcore::ErrorPolicy::Debug(false);
    ASSERT_TRUE(Mailcore::DataFolders::InitDataFolders());
    // Resets the shared options, so no test sees another test's settings.
    Mailcore::Options::Shared() = Mailcore::Options();
}

void SafetyHome::TearDown() {
    qputenv("XDG_DATA_HOME", savedData_);
    qputenv("XDG_CONFIG_HOME", savedConfig_);
    home_.reset();
}

QByteArray SafetyHome::Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void SafetyHome::Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A short write fails the test here.
    ASSERT_EQ(file.write(bytes), bytes.size());
}
