#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Platform {

// A stream of a compound file (the container of a .xls), found by its name in the root storage.
class CompoundFile {
public:
    // Nothing when the file is no compound file, holds no such stream, or its chains are broken.
    static std::optional<QByteArray> Stream(const QString& path, QStringView name);
};

} // namespace Platform
