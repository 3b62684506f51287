/*
 * Reads a line file whole through the stored-file reader, decodes it and splits it into lines, and
 * for a file that is there but yields no lines tells why.
 */
#include "mailcore/schedule/LineFile.h"

#include "foundation/LineFile.h"
#include "platform/files/StoredFile.h"
#include "platform/text/TextLimit.h"

namespace Mailcore {

std::optional<QStringList> LineFile::Read(const QString& fileName, QString* unreadable) {
    using Platform::StoredFile;
    const auto read = StoredFile::Read(fileName, StoredFile::Kind::Record);
    const auto text = read.Ok() ? Fundal::LineFile::Decode(fileName, read.bytes) : std::nullopt;
    if (text)
        return Fundal::LineFile::Split(*text);
    if (unreadable && read.status != StoredFile::Status::Missing)
        *unreadable = read.Ok() ? Platform::TextLimit::Refusal(fileName) : read.why;
    return std::nullopt;
}

} // namespace Mailcore
