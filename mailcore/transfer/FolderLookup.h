#pragma once

#include <QString>

namespace Mailcore {

// Finds names in folders that may come from a Windows installation, where letter case does not
// count: the exact name first, else the first entry that differs only in case.
class FolderLookup {
public:
    // The path of folder's entry called name; the empty text when there is none. A link is an
    // entry like any other and is not followed.
    static QString Child(const QString& folder, const QString& name);

    // The same for each element of a "/"-separated relative path. A link on the way is not
    // followed: the result is empty and linkMet, when given, gets the link's path.
    static QString Path(const QString& root, const QString& relative, QString* linkMet = nullptr);
};

} // namespace Mailcore
