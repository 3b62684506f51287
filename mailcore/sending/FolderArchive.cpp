#include "mailcore/sending/FolderArchive.h"

#include "foundation/TxtFile.h"

#include <QDir>
#include <QFile>

#include <zip.h>

#include <memory>

namespace Mailcore {

namespace {

// Regular files and links to them; pipes, sockets, devices and dangling links cannot be packed.
constexpr QDir::Filters FileFilter = QDir::Files | QDir::Hidden;
constexpr QDir::Filters DirFilter =
    QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks;

struct ZipDiscard {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;

// Adds the files of dir and, below it, the sub-folders down to the last level; prefix is the
// entry path of dir inside the archive.
bool AddLevel(zip_t* zip, const QDir& dir, const QString& prefix, int level) {
    for (const QFileInfo& file : dir.entryInfoList(FileFilter, QDir::Name)) {
        const QByteArray source = QFile::encodeName(file.absoluteFilePath());
        zip_source_t* src = zip_source_file(zip, source.constData(), 0, -1);
        if (!src)
            return false;
        const QByteArray name = (prefix + file.fileName()).toUtf8();
        if (zip_file_add(zip, name.constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(src);
            return false;
        }
    }
    if (level == FolderArchive::Levels)
        return true;
    for (const QFileInfo& sub : dir.entryInfoList(DirFilter, QDir::Name)) {
        const QString subPrefix = prefix + sub.fileName() + u'/';
        if (zip_dir_add(zip, subPrefix.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0)
            return false;
        if (!AddLevel(zip, QDir(sub.absoluteFilePath()), subPrefix, level + 1))
            return false;
    }
    return true;
}

} // namespace

// A folder stored with a trailing "/" still has its own name.
QString FolderArchive::ItemName(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

bool FolderArchive::MarkIfEmpty(const QString& folder) {
    const QDir dir(folder);
    if (!dir.isEmpty(FileFilter | DirFilter))
        return true;
    return Fundal::TxtFile().AppendLine(dir.filePath(QString::fromLatin1(EmptyMarker)), QString());
}

bool FolderArchive::Write(const QString& folder, const QString& archivePath) {
    const QDir dir(folder);
    if (!dir.exists())
        return false;
    int error = 0;
    ZipPtr zip(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!zip || !AddLevel(zip.get(), dir, QString(), 1) || zip_get_num_entries(zip.get(), 0) < 1)
        return false;
    if (zip_close(zip.get()) < 0) {
        QFile::remove(archivePath);
        return false;
    }
    zip.release();
    return QFile::exists(archivePath);
}

} // namespace Mailcore
