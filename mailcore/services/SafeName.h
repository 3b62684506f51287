#pragma once

#include <QString>

namespace Mailcore {

// Names of signatures and templates become parts of file names in their folder. A name that
// could reach outside that folder is refused wherever a name is turned into a path.
class SafeName {
public:
    // False for a name holding "/", "\" or a control character, and for "." or "..".
    static bool IsSafe(const QString& name);

    // folder/prefix + name + suffix; the empty text when the name is not safe or the folder is
    // empty.
    static QString FilePath(const QString& folder, const QString& prefix, const QString& name,
                            const QString& suffix);
};

} // namespace Mailcore
