#pragma once

#include <QString>

#include <optional>

namespace Mailcore {

// Packs an attached folder whole into one ZIP archive: every file at any depth under its path
// below the folder, with an entry for every sub-folder so that empty ones travel too. Names are
// stored as the bytes the file system gives, flagged UTF-8 only when they are. A linked folder
// is packed once: a link to a folder already taken in (an ancestor, say) travels as the link.
class FolderArchive {
public:
    static constexpr auto EmptyMarker = "you-got-an-empty-folder.txt";

    // The part of the path behind its last "/"; a path ending in "/" has an empty name.
    static QString ItemName(const QString& path);

    // A folder with neither files nor sub-folders gets the marker file (one empty line), so
    // that its archive is not empty. True when the folder has content afterwards; where the
    // marker cannot be written, Write packs it into the archive alone.
    static bool MarkIfEmpty(const QString& folder);

    // Writes the archive of the whole folder, of an empty one the marker. Nothing on success;
    // otherwise the path of what could not be packed (an unreadable file or folder, a pipe or
    // device, a folder reached twice), and no archive file is left behind.
    static std::optional<QString> Write(const QString& folder, const QString& archivePath);
};

} // namespace Mailcore
