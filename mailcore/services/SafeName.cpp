#include "mailcore/services/SafeName.h"

#include "platform/files/AtomicFile.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace Mailcore {

bool SafeName::IsSafe(const QString& name) {
    if (name == u"." || name == u"..")
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == u'/' || c == u'\\' || c.category() == QChar::Other_Control;
    });
}

bool SafeName::Fits(const QString& prefix, const QString& name, const QString& suffix) {
    // The limit of one name on Linux file systems, in bytes of the name's encoding.
    constexpr qsizetype NameMax = 255;
    // A staged copy is named TempPrefix + the file's name + "." + six random characters.
    const qsizetype staging = qsizetype(std::strlen(Platform::AtomicFile::TempPrefix)) + 7;
    return QFile::encodeName(prefix + name + suffix).size() + staging <= NameMax;
}

QString SafeName::FilePath(const QString& folder, const QString& prefix, const QString& name,
                           const QString& suffix) {
    if (folder.isEmpty() || !IsSafe(name))
        return {};
    return folder + u'/' + prefix + name + suffix;
}

} // namespace Mailcore
