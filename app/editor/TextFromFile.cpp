#include "app/editor/TextFromFile.h"

#include "platform/files/StoredFile.h"
#include "platform/text/TextEncoding.h"

namespace Tavrel {

QStringList TextFromFile::Filters(bool richBody) {
    QStringList filters{QStringLiteral("Text Files (*.txt)")};
    if (richBody)
        filters << QStringLiteral("HTML Files (*.htm *.html)");
    filters << QStringLiteral("All Files (*)");
    return filters;
}

std::optional<QString> TextFromFile::Read(const QString& path) {
    // One bounded read: a pipe or device named here is refused, never waited on.
    const auto read = Platform::StoredFile::Read(path, Platform::StoredFile::Kind::Content);
    if (!read.Ok())
        return std::nullopt;
    return Platform::TextEncoding::Decode(read.bytes, Platform::TextEncoding::Detect(read.bytes));
}

} // namespace Tavrel
