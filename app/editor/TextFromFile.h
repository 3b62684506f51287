#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Tavrel {

// Insert > Text from file: the dialog's filters and the file's text.
class TextFromFile {
public:
    static constexpr auto Title = "Insert Text from File";

    // Text files and all files; the rich body offers HTML files between them.
    static QStringList Filters(bool richBody);
    // The whole file as text by its detected encoding (a byte-order mark is read as such and
    // dropped); none when the file cannot be read.
    static std::optional<QString> Read(const QString& path);
};

} // namespace Tavrel
