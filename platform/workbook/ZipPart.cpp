/*
 * Serves one archive entry as a sequential, read-only QIODevice and checks every chunk readData
 * pulls: the unpacked total against cap and the text since the last '<' against textCap. Passing
 * either sets failed_, after which each read returns -1.
 */
#include "platform/workbook/ZipPart.h"

#include <zip.h>

#include <cstring>

namespace Platform {

std::unique_ptr<ZipPart> ZipPart::Open(zip* archive, const QString& name, qint64 cap,
                                       qint64 textCap) {
    zip_file_t* file = zip_fopen(archive, name.toUtf8().constData(), 0);
    if (!file)
        return nullptr;
    std::unique_ptr<ZipPart> part(new ZipPart(file, cap, textCap));
    part->open(QIODevice::ReadOnly);
    return part;
}

ZipPart::ZipPart(zip_file* file, qint64 cap, qint64 textCap)
    : file_(file), cap_(cap), textCap_(textCap) {}

ZipPart::~ZipPart() {
    zip_fclose(file_);
}

bool ZipPart::Failed() const {
    return failed_;
}

bool ZipPart::isSequential() const {
    return true;
}

qint64 ZipPart::readData(char* data, qint64 maxSize) {
    if (failed_)
        return -1;
    // One byte past the cap is enough to know the part is too big.
    const qint64 want = std::min(maxSize, cap_ - unpacked_ + 1);
    const zip_int64_t read = want > 0 ? zip_fread(file_, data, static_cast<zip_uint64_t>(want)) : 0;
    // With cap 10 and 10 bytes unpacked, want is 1, so any further byte fails the part.
    if (read < 0 || unpacked_ + read > cap_) {
        failed_ = true;
        return -1;
    }
    unpacked_ += read;
    const auto* begin = static_cast<const char*>(data);
    const auto* first = static_cast<const char*>(memchr(begin, '<', static_cast<size_t>(read)));
    if (!first) {
        run_ += read;
    } else {
        const auto* last = static_cast<const char*>(memrchr(begin, '<', static_cast<size_t>(read)));
        // Text before this chunk's first '<' continues the run left from earlier chunks.
        if (run_ + (first - begin) > textCap_) {
            failed_ = true;
            return -1;
        }
        // The new run is what follows the last '<': 100 bytes read with it at offset 90 leaves 9.
        run_ = read - (last - begin) - 1;
    }
    if (run_ > textCap_) {
        failed_ = true;
        return -1;
    }
    return read;
}

qint64 ZipPart::writeData(const char*, qint64) {
    return -1;
}

} // namespace Platform
