#include "mailcore/data/DataFolders.h"

#include "foundation/APIFuns.h"
#include "mailcore/ErrorPolicy.h"
#include "mailcore/data/OptionFlag.h"
#include "mailcore/data/UserSettings.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/AtomicFileGroup.h"
#include "platform/files/FolderIdentity.h"
#include "platform/files/FolderLock.h"
#include "platform/process/FolderInstanceLock.h"
#include "platform/process/InstanceLock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace Mailcore {

namespace {

constexpr QFile::Permissions FolderMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

DataPaths& current() {
    static DataPaths paths;
    return paths;
}

bool makeFolder(const QString& path) {
    return QFileInfo(path).isDir() || QDir().mkdir(path, FolderMode);
}

bool makeEmptyFile(const QString& path) {
    if (QFileInfo::exists(path))
        return true;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

// A copied file takes the place of the old one in one step, so a reader sees one or the other.
bool copyOver(const QString& from, const QString& to) {
    return QDir().mkpath(QFileInfo(to).absolutePath()) && Platform::AtomicFile::Copy(from, to);
}

// The programs' lock folder stays out: a copied lock file renamed over a held one frees it.
bool copyTree(const QString& from, const QString& to) {
    bool ok = true;
    const QString locks = from + u'/' + QLatin1String(Platform::FolderInstanceLock::FolderName);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        if (source == locks || source.startsWith(locks + u'/'))
            continue;
        const QString target = to + source.mid(from.size());
        ok = (it.fileInfo().isDir() ? QDir().mkpath(target) : copyOver(source, target)) && ok;
    }
    return ok;
}

bool makeNormal(const QString& path, QFile::Permissions owner) {
    return QFile::setPermissions(path, QFile::permissions(path) | owner);
}

void takeOver(const DataPaths& p) {
    const QString older = DataPaths::FromRoot(DataFolders::CommonRoot()).DataFolder;
    if (older.isEmpty() || !QFileInfo(older).isDir() ||
        QFileInfo(older).canonicalFilePath() == QFileInfo(p.DataFolder).canonicalFilePath())
        return;
    Fundal::APIFuns api;
    if (OptionFlag::IsTrue(
            api.ReadIni(p.psOptionsFile, QStringLiteral("Other"), QStringLiteral("AppDataPath"))))
        return;
    ErrorPolicy::Check(copyTree(older, p.DataFolder), QStringLiteral("copy ") + older);
    ErrorPolicy::Check(api.WriteIni(p.psOptionsFile, QStringLiteral("Other"),
                                    QStringLiteral("AppDataPath"), QStringLiteral("True")),
                       QStringLiteral("write AppDataPath"));
}

// The folders are the program's to work in; the files keep the modes they have: one the user
// made read-only stays so (a write replaces it and keeps its mode), and one the program may not
// read is named where it is read, never made readable unasked.
void resetAttributes(const DataPaths& p) {
    const QString zelo = QFileInfo(p.DataFolder).absolutePath();
    for (const QString& folder : {zelo, p.DataFolder, p.DataPath, p.psSignsPath, p.psTemplatesPath,
                                  p.psLogsPath, p.psZipsPath})
        ErrorPolicy::Check(makeNormal(folder, FolderMode), QStringLiteral("reset ") + folder);
}

} // namespace

QString DataFolders::UserRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString DataFolders::CommonRoot() {
    const QString root =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation).value(1);
    return root == UserRoot() ? QString() : root;
}

bool DataFolders::MakeDataFolder() {
    if (!ResolvePaths())
        return false;
    const DataPaths& p = current();
    ErrorPolicy::Check(QDir().mkpath(UserRoot()), QStringLiteral("create ") + UserRoot());
    for (const QString& folder : {QFileInfo(p.DataFolder).absolutePath(), p.DataFolder})
        ErrorPolicy::Check(makeFolder(folder), QStringLiteral("create ") + folder);
    return true;
}

bool DataFolders::InitDataFolders() {
    if (!MakeDataFolder())
        return false;
    const DataPaths& p = current();
    for (const QString& folder :
         {p.DataPath, p.psSignsPath, p.psTemplatesPath, p.psLogsPath, p.psZipsPath})
        ErrorPolicy::Check(makeFolder(folder), QStringLiteral("create ") + folder);
    // Their files are replaced by rename (an import, a rewrite): an append must be locked out
    // from the first one on, also before any writer made the lock file.
    for (const QString& folder :
         {p.DataFolder, p.DataPath, p.psSignsPath, p.psTemplatesPath, p.psLogsPath, p.psZipsPath})
        ErrorPolicy::Check(Platform::FolderLock::MakeFile(folder),
                           QStringLiteral("create the lock file in ") + folder);
    for (const QString& file :
         {p.psTemplatesFile, p.psSendersFile, p.psSignsFile, p.QueuesFile, p.psOptionsFile,
          p.psPromptsFile, p.psMacrosFile, p.psProxyFile, p.psSMTPFile, p.MarkerFile})
        ErrorPolicy::Check(makeEmptyFile(file), QStringLiteral("create ") + file);
    takeOver(p);
    resetAttributes(p);
    // A template or signature change cut short is completed before its stray files are judged.
    Platform::AtomicFileGroup::Recover(p.psTemplatesPath);
    Platform::AtomicFileGroup::Recover(p.psSignsPath);
    RemoveStaleTemporaries();
    return true;
}

void DataFolders::RemoveStaleTemporaries() {
    const DataPaths& p = current();
    const QString config = QFileInfo(UserSettings::FilePath()).absolutePath();
    for (const QString& folder : {p.DataFolder, p.DataPath, p.psSignsPath, p.psTemplatesPath,
                                  p.psLogsPath, p.psZipsPath, config})
        Platform::AtomicFile::RemoveStale(folder);
}

bool DataFolders::ResolvePaths() {
    current() = DataPaths::FromRoot(UserRoot());
    return current().IsValid();
}

const DataPaths& DataFolders::Paths() {
    return current();
}

QString DataFolders::SchedulerLock() {
    return Platform::InstanceLock::PathFor(
        QLatin1String(SchedulerProgram),
        Platform::FolderIdentity::ResolvedPath(current().DataFolder));
}

QString DataFolders::OwnerRefusal() {
    const QString folder = current().DataFolder;
    const qint64 owner = Platform::FolderIdentity::Owner(folder);
    if (owner < 0 || owner == qint64(::geteuid()))
        return {};
    return QStringLiteral("the data folder %1 belongs to user %2, not to user %3")
        .arg(folder)
        .arg(owner)
        .arg(::geteuid());
}

} // namespace Mailcore
