#include "platform/workbook/ZipPart.h"

#include <zip.h>

namespace Platform {

std::unique_ptr<ZipPart> ZipPart::Open(zip* archive, const QString& name, qint64 cap) {
    zip_file_t* file = zip_fopen(archive, name.toUtf8().constData(), 0);
    if (!file)
        return nullptr;
    std::unique_ptr<ZipPart> part(new ZipPart(file, cap));
    part->open(QIODevice::ReadOnly);
    return part;
}

ZipPart::ZipPart(zip_file* file, qint64 cap) : file_(file), cap_(cap) {}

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
    if (read < 0 || unpacked_ + read > cap_) {
        failed_ = true;
        return -1;
    }
    unpacked_ += read;
    return read;
}

qint64 ZipPart::writeData(const char*, qint64) {
    return -1;
}

} // namespace Platform
