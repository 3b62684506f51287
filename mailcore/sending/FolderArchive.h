#pragma once

#include <QString>

namespace Mailcore {

// Packs an attached folder into one ZIP archive: the folder's files and those of its
// sub-folders down to eight levels below it, each under its path below the folder, with an
// entry for every sub-folder on those levels so that empty ones travel too.
class FolderArchive {
public:
    static constexpr int Levels = 9;
    static constexpr auto EmptyMarker = "you-got-an-empty-folder.txt";

    // The part of the path behind its last "/"; a path ending in "/" has an empty name.
    static QString ItemName(const QString& path);

    // A folder with neither files nor sub-folders gets the marker file (one empty line), so
    // that its archive is not empty. True when the folder has content afterwards.
    static bool MarkIfEmpty(const QString& folder);

    // Writes the archive; on failure no archive file is left behind.
    static bool Write(const QString& folder, const QString& archivePath);
};

} // namespace Mailcore
