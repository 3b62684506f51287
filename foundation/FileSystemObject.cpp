#include "foundation/FileSystemObject.h"

#include "foundation/LineFile.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/FolderIdentity.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>

namespace Fundal {
namespace {

bool HasWildcard(const QString& name) {
    return name.contains(u'*') || name.contains(u'?');
}

// Windows patterns: only "*" (any run) and "?" (one character) are wildcards; "[" and "]" are
// plain characters. "x.*" also matches "x" without an extension, so "*.*" matches every file.
bool PatternMatches(const QString& pattern, const QString& name) {
    const auto matches = [&](const QString& p) {
        QString expression;
        for (const QChar c : p) {
            if (c == u'*')
                expression += QStringLiteral(".*");
            else if (c == u'?')
                expression += u'.';
            else
                expression += QRegularExpression::escape(QString(c));
        }
        return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                                  QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::DotMatchesEverythingOption)
            .match(name)
            .hasMatch();
    };
    if (matches(pattern))
        return true;
    return pattern.endsWith(QStringLiteral(".*")) && matches(pattern.chopped(2));
}

// A link is copied as a link to the same place, never as what it points to.
bool CopyLink(const QString& link, const QString& target) {
    std::error_code error;
    const std::filesystem::path to(QFile::encodeName(target).constData());
    const auto pointsTo = std::filesystem::read_symlink(QFile::encodeName(link).constData(), error);
    if (error)
        return false;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(to, error)) ||
        std::filesystem::is_regular_file(std::filesystem::symlink_status(to, error)))
        std::filesystem::remove(to, error);
    std::filesystem::create_symlink(pointsTo, to, error);
    return !error;
}

bool CopyTree(const QDir& source, const QDir& destination) {
    if (!destination.exists() && !QDir().mkpath(destination.path()))
        return false;
    bool ok = true;
    const QFileInfoList entries =
        source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString target = destination.filePath(entry.fileName());
        if (entry.isSymLink()) {
            ok = CopyLink(entry.filePath(), target) && ok;
            continue;
        }
        if (entry.isDir()) {
            ok = CopyTree(QDir(entry.filePath()), QDir(target)) && ok;
            continue;
        }
        // A link standing at the target is replaced, not written through.
        if (QFileInfo(target).isSymLink())
            QFile::remove(target);
        ok = Platform::AtomicFile::Copy(entry.filePath(), target) && ok;
    }
    return ok;
}

qint64 TreeSize(const QString& path) {
    qint64 size = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        size += it.fileInfo().size();
    }
    return size;
}

FileItem ItemOf(const QFileInfo& info) {
    return FileItem{info.fileName(), info.absoluteFilePath(), info.size()};
}

} // namespace

bool FileSystemObject::FileExists(const QString& FileSpec) const {
    return QFileInfo(FileSpec).isFile();
}

bool FileSystemObject::FolderExists(const QString& FolderSpec) const {
    return QFileInfo(FolderSpec).isDir();
}

bool FileSystemObject::CreateFolder(const QString& Path) const {
    return !QFileInfo::exists(Path) && QDir().mkdir(Path);
}

bool FileSystemObject::CreateTextFile(const QString& FileName) const {
    return Platform::AtomicFile::Replace(FileName, QByteArray());
}

bool FileSystemObject::CopyFolder(const QString& Source, const QString& Destination) const {
    // A copy into the source's own tree would copy itself again at every level.
    const QString source = QFileInfo(Source).canonicalFilePath();
    const QString destination = Platform::FolderIdentity::ResolvedPath(Destination);
    if (!QFileInfo(Source).isDir() || destination == source ||
        destination.startsWith(source + u'/'))
        return false;
    return CopyTree(QDir(Source), QDir(Destination));
}

bool FileSystemObject::DeleteFile(const QString& FileSpec) const {
    const QFileInfo spec(FileSpec);
    if (!HasWildcard(spec.fileName()))
        return spec.isFile() && QFile::remove(FileSpec);
    bool deleted = false;
    const QFileInfoList files = spec.dir().entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files) {
        if (PatternMatches(spec.fileName(), file.fileName()))
            deleted = QFile::remove(file.filePath()) || deleted;
    }
    return deleted;
}

bool FileSystemObject::DeleteFolder(const QString& FolderSpec) const {
    // A link to a folder goes itself; the folder it points to and its files stay.
    const QFileInfo info(QDir::cleanPath(FolderSpec));
    if (info.isSymLink())
        return info.isDir() && QFile::remove(info.filePath());
    return info.isDir() && QDir(FolderSpec).removeRecursively();
}

bool FileSystemObject::MoveFile(const QString& Source, const QString& Destination) const {
    return QFileInfo(Source).isFile() && !QFileInfo::exists(Destination) &&
           QFile::rename(Source, Destination);
}

std::optional<FolderItem> FileSystemObject::GetFolder(const QString& FolderSpec) const {
    // Cleaned, so a path given with a trailing separator still has its folder's name.
    const QFileInfo info(QDir::cleanPath(FolderSpec));
    if (!info.isDir())
        return std::nullopt;
    const QDir dir(info.absoluteFilePath());
    FolderItem folder;
    folder.Path = info.absoluteFilePath();
    folder.Name = info.fileName();
    folder.Size = TreeSize(folder.Path);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        folder.Files.append(ItemOf(file));
    folder.SubFoldersCount =
        static_cast<qint32>(dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size());
    return folder;
}

std::optional<FileItem> FileSystemObject::GetFile(const QString& FileSpec) const {
    const QFileInfo info(FileSpec);
    if (!info.isFile())
        return std::nullopt;
    return ItemOf(info);
}

std::optional<TextStream> FileSystemObject::OpenTextFile(const QString& FileName) const {
    // Through the bounded reader: a pipe, device or folder in the file's place is named and
    // refused, never waited on or read without end.
    auto text = LineFile::Read(FileName);
    if (!text)
        return std::nullopt;
    return TextStream(std::move(*text));
}

} // namespace Fundal
