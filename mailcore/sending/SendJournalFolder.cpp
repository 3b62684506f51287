/*
 * Maps each send run's key to a journal file in a per-program folder below the data path's journal
 * folder, so the window and the scheduler each see only their own runs. File names are a fixed
 * prefix, a hash of the key and a fixed suffix. JournalFiles picks the files by that prefix and
 * suffix, and Journals and RemoveOlderThan both build on it. For also moves a same-named journal
 * from the shared folder into the program's folder, and ageing clears old files in both folders.
 */
#include "mailcore/sending/SendJournalFolder.h"

#include "platform/files/CreationGate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Mailcore {

namespace {

constexpr auto Prefix = "run_";
constexpr auto Suffix = ".dll";

// The first 24 hex digits of the key's SHA-256 give a fixed-length name, 4 + 24 + 4 = 32
// characters; the same key always gives the same file.
QString FileName(const QString& key) {
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QLatin1String(Prefix) + QString::fromLatin1(hash) + QLatin1String(Suffix);
}

} // namespace

// shared_ is <dataPath>/journal, and path_ is its window or scheduler subfolder.
SendJournalFolder::SendJournalFolder(const QString& dataPath, Program program)
    : shared_(dataPath + QStringLiteral("/journal")),
      path_(shared_ + (program == Program::Window ? QStringLiteral("/window")
                                                  : QStringLiteral("/scheduler"))) {}

QString SendJournalFolder::PathOf(const QString& key) const {
    return path_ + u'/' + FileName(key);
}

SendJournal SendJournalFolder::For(const QString& key) const {
    const QString name = FileName(key);
    const QString path = PathOf(key);
    const QString earlier = shared_ + u'/' + name;
    // The move is tried only when the program's own file is absent, so a journal already in place
    // is never overwritten; the SendJournal is built on the program's path whether or not the
    // rename happened.
    if (!QFileInfo::exists(path) && QFileInfo(earlier).isFile() &&
        Platform::CreationGate::MakePath(path_))
        QFile::rename(earlier, path);
    return SendJournal(path);
}

// Picked by prefix and suffix: a wildcard filter would bring in the regular expression engine,
// which would then stay resident in the idle scheduler.
QStringList SendJournalFolder::JournalFiles(const QString& folder) {
    const QDir dir(folder);
    QStringList files;
    // Only regular files are listed, and full paths are returned; a folder that does not exist
    // yields an empty list.
    for (const QString& file : dir.entryList(QDir::Files))
        if (file.startsWith(QLatin1String(Prefix)) && file.endsWith(QLatin1String(Suffix)))
            files << dir.filePath(file);
    return files;
}

QList<SendJournal> SendJournalFolder::Journals() const {
    QList<SendJournal> journals;
    // Lists the program's folder only; files left in the shared folder show up once For moves them
    // in.
    for (const QString& file : JournalFiles(path_))
        journals << SendJournal(file);
    return journals;
}

void SendJournalFolder::RemoveOlderThan(const QDateTime& cutoff) const {
    // Age is the file's modification time, so the cutoff counts from a journal's last write.
    for (const QString& folder : {path_, shared_})
        for (const QString& file : JournalFiles(folder))
            if (QFileInfo(file).lastModified() < cutoff)
                QFile::remove(file);
}

} // namespace Mailcore
