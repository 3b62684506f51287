#pragma once

#include "foundation/FileItem.h"
#include "foundation/FolderItem.h"
#include "foundation/TextStream.h"

#include <QString>

#include <optional>

namespace Fundal {

// File and folder operations beyond plain line reading and writing. Every member reports its
// failure (False or no value) and never throws.
class FileSystemObject {
public:
    // True only for a file, not a folder.
    bool FileExists(const QString& FileSpec) const;
    bool FolderExists(const QString& FolderSpec) const;
    // Creates one folder whose parent exists.
    bool CreateFolder(const QString& Path) const;
    // An empty file in its place, replacing one that exists.
    bool CreateTextFile(const QString& FileName) const;
    // Copies the tree of Source into Destination; files of the same name are overwritten,
    // files only in Destination stay. A link is copied as a link.
    bool CopyFolder(const QString& Source, const QString& Destination) const;
    // Deletes the file, read-only too; "*" and "?" in the last element delete every matching
    // file of the folder ("[" and "]" are no wildcards). A link goes itself, never what it
    // points to. False when nothing was deleted.
    bool DeleteFile(const QString& FileSpec) const;
    // Deletes the folder with everything in it. Links inside, and a link given as the folder,
    // are removed themselves; what they point to stays.
    bool DeleteFolder(const QString& FolderSpec) const;
    // Renames or moves a file; Destination must not exist.
    bool MoveFile(const QString& Source, const QString& Destination) const;
    std::optional<FolderItem> GetFolder(const QString& FolderSpec) const;
    std::optional<FileItem> GetFile(const QString& FileSpec) const;
    // An existing file opened for reading as ANSI text.
    std::optional<TextStream> OpenTextFile(const QString& FileName) const;
};

} // namespace Fundal
