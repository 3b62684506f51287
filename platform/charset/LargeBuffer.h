#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// Uninitialised text and byte buffers for conversions of whole files. Tens of megabytes of
// fresh memory fault in far faster by huge pages than by 4 KiB ones, so large buffers ask the
// kernel for them.
class LargeBuffer {
public:
    static QString Text(qsizetype length);
    static QByteArray Bytes(qsizetype size);
};

} // namespace Platform
