#include "platform/charset/LargeBuffer.h"

#include <sys/mman.h>

namespace Platform {
namespace {

constexpr quintptr HugePage = 2 * 1024 * 1024;

// Only the whole huge pages inside the buffer are advised; the advice is a hint and may fail.
void AdviseHugePages(void* data, qsizetype size) {
    const auto start = reinterpret_cast<quintptr>(data);
    const quintptr begin = (start + HugePage - 1) & ~(HugePage - 1);
    const quintptr end = (start + static_cast<quintptr>(size)) & ~(HugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace

QString LargeBuffer::Text(qsizetype length) {
    QString text(length, Qt::Uninitialized);
    AdviseHugePages(text.data(), length * 2);
    return text;
}

QByteArray LargeBuffer::Bytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    AdviseHugePages(bytes.data(), size);
    return bytes;
}

} // namespace Platform
