#include "mailcore/schedule/LineFile.h"

#include "foundation/LineFile.h"

namespace Mailcore {

std::optional<QStringList> LineFile::Read(const QString& fileName) {
    const auto text = Fundal::LineFile::Read(fileName);
    if (!text)
        return std::nullopt;
    return Fundal::LineFile::Split(*text);
}

} // namespace Mailcore
