#pragma once

#include <QString>

namespace Platform {

// Windows special folders (CSIDL codes) mapped to the XDG folders of the user.
class SpecialFolders {
public:
    // Our own code for the system folder, beside the CSIDL codes.
    static constexpr int SystemFolderId = 9966;

    // The folder of a CSIDL code (or SystemFolderId), without a trailing separator unless it is
    // the root; the empty text for a code that names no folder here.
    static QString Path(int id);

    static QString SystemFolder();
    static QString WindowsFolder();
    static QString ProgramFilesFolder();
    // The user's temporary folder, ending with a separator.
    static QString UserTempPath();
    // The temporary folder shared by every user of the machine.
    static QString MachineTempPath();
};

} // namespace Platform
