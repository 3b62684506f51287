#include "foundation/FileSystemObject.h"

namespace Fundal {

bool FileSystemObject::FileExists(const QString&) const {
    return false;
}
bool FileSystemObject::FolderExists(const QString&) const {
    return false;
}
bool FileSystemObject::CreateFolder(const QString&) const {
    return false;
}
bool FileSystemObject::CreateTextFile(const QString&) const {
    return false;
}
bool FileSystemObject::CopyFolder(const QString&, const QString&) const {
    return false;
}
bool FileSystemObject::DeleteFile(const QString&) const {
    return false;
}
bool FileSystemObject::DeleteFolder(const QString&) const {
    return false;
}
bool FileSystemObject::MoveFile(const QString&, const QString&) const {
    return false;
}
std::optional<FolderItem> FileSystemObject::GetFolder(const QString&) const {
    return std::nullopt;
}
std::optional<FileItem> FileSystemObject::GetFile(const QString&) const {
    return std::nullopt;
}
std::optional<TextStream> FileSystemObject::OpenTextFile(const QString&) const {
    return std::nullopt;
}

} // namespace Fundal
