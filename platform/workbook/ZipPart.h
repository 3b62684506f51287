#pragma once

#include <QIODevice>

#include <memory>

struct zip;
struct zip_file;

namespace Platform {

// One part of a zip archive, unpacked while it is read, with a running count of the unpacked
// bytes: past the cap the part reads as broken, so a small archive that unpacks to gigabytes
// costs a bounded amount of memory and time. The sizes the archive states are not trusted.
// A run of text between two tags longer than textCap breaks the part too: an XML reader holds
// such a run whole, and no cell text or tag of a workbook comes near it.
class ZipPart : public QIODevice {
public:
    // Nothing when the archive holds no such part.
    static std::unique_ptr<ZipPart> Open(zip* archive, const QString& name, qint64 cap,
                                         qint64 textCap);
    ~ZipPart() override;

    // True once the part went past the cap or failed to unpack (a bad checksum included).
    bool Failed() const;

    bool isSequential() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    ZipPart(zip_file* file, qint64 cap, qint64 textCap);

    zip_file* file_;
    qint64 cap_;
    qint64 textCap_;
    qint64 unpacked_ = 0;
    qint64 run_ = 0; // bytes since the last "<"

    bool failed_ = false;
};

} // namespace Platform
