#include "mailcore/schedule/LineFile.h"

#include "foundation/LineFile.h"
#include "platform/charset/Ansi.h"

#include <QFile>

namespace Mailcore {

std::optional<QStringList> LineFile::Read(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return Fundal::LineFile::Split(Platform::Ansi::Decode(file.readAll()));
}

} // namespace Mailcore
