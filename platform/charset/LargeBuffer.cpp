#include "platform/charset/LargeBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

namespace Platform {
namespace {

constexpr quintptr HugePage = 2 * 1024 * 1024;
const quintptr Page = static_cast<quintptr>(sysconf(_SC_PAGESIZE));

// The advice covers every page the buffer touches, so that a buffer mapped on its own keeps
// one mapping, and the kernel can use a huge page wherever one fits, up to the mapping's end.
// The advice is a hint and may fail.
void AdviseHugePages(void* data, qsizetype size) {
    if (size < static_cast<qsizetype>(HugePage))
        return;
    const auto start = reinterpret_cast<quintptr>(data);
    const quintptr begin = start & ~(Page - 1);
    const quintptr end = (start + static_cast<quintptr>(size) + Page - 1) & ~(Page - 1);
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace

// The room is advised before the size is set, as setting it writes the terminator at the end,
// and a page touched before the advice keeps its 2 MiB range out of a huge page.
QString LargeBuffer::Text(qsizetype length) {
    QString text;
    text.reserve(length);
    AdviseHugePages(text.data(), length * 2);
    text.resize(length);
    return text;
}

QByteArray LargeBuffer::Bytes(qsizetype size) {
    QByteArray bytes;
    bytes.reserve(size);
    AdviseHugePages(bytes.data(), size);
    bytes.resize(size);
    return bytes;
}

} // namespace Platform
