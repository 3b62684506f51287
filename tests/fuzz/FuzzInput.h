#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace Fuzz {

inline QByteArray Bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The readers take files: each input becomes one in a folder of this run.
inline QString Folder() {
    static QTemporaryDir dir;
    return dir.path();
}

inline QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = Folder() + u'/' + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

} // namespace Fuzz
