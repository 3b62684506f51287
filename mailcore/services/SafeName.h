#pragma once

#include <QString>

namespace Mailcore {

// Names of signatures and templates become parts of file names in their folder. A name that
// could reach outside that folder is refused wherever a name is turned into a path.
class SafeName {
public:
    // False for a name holding "/", "\" or a control character, and for "." or "..".
    static bool IsSafe(const QString& name);

    // False when prefix + name + suffix is too long to be one file name, with room left for
    // the staged copy written beside it on every replacement.
    static bool Fits(const QString& prefix, const QString& name, const QString& suffix);

    // folder/prefix + name + suffix; the empty text when the name is not safe or the folder is
    // empty.
    static QString FilePath(const QString& folder, const QString& prefix, const QString& name,
                            const QString& suffix);
};

} // namespace Mailcore
