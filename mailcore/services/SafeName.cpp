#include "mailcore/services/SafeName.h"

#include <algorithm>

namespace Mailcore {

bool SafeName::IsSafe(const QString& name) {
    if (name == u"." || name == u"..")
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == u'/' || c == u'\\' || c.category() == QChar::Other_Control;
    });
}

QString SafeName::FilePath(const QString& folder, const QString& prefix, const QString& name,
                           const QString& suffix) {
    if (folder.isEmpty() || !IsSafe(name))
        return {};
    return folder + u'/' + prefix + name + suffix;
}

} // namespace Mailcore
