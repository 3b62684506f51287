#include "platform/workbook/CompoundFile.h"

#include <QFile>
#include <QtEndian>

namespace Platform {

namespace {

constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr int DirectoryEntry = 128;
constexpr int HeaderFatEntries = 109;

class Reader {
public:
    Reader(const uchar* data, qint64 size) : data_(data), size_(size) {}

    std::optional<QByteArray> Stream(QStringView name) {
        if (size_ < 512 || qFromLittleEndian<quint64>(data_) != 0xE11AB1A1E011CFD0ULL)
            return std::nullopt;
        const quint16 shift = U16(0x1E);
        const quint16 miniShift = U16(0x20);
        if ((shift != 9 && shift != 12) || miniShift != 6)
            return std::nullopt;
        sector_ = qint64(1) << shift;
        if (!LoadFat())
            return std::nullopt;
        const auto directory = Chain(U32(0x30), fat_, sector_, 0);
        if (!directory || directory->size() < DirectoryEntry)
            return std::nullopt;
        const auto* root = reinterpret_cast<const uchar*>(directory->constData());
        for (qsizetype at = 0; at + DirectoryEntry <= directory->size(); at += DirectoryEntry) {
            const uchar* entry = root + at;
            if (entry[0x42] != 2 || EntryName(entry) != name)
                continue;
            const quint32 start = qFromLittleEndian<quint32>(entry + 0x74);
            const quint32 length = qFromLittleEndian<quint32>(entry + 0x78);
            if (length >= U32(0x38))
                return Chain(start, fat_, sector_, length);
            // A short stream lies in the mini stream, whose chain starts at the root entry.
            const auto miniStream = Chain(qFromLittleEndian<quint32>(root + 0x74), fat_, sector_,
                                          qFromLittleEndian<quint32>(root + 0x78));
            const auto miniFat = Chain(U32(0x3C), fat_, sector_, 0);
            if (!miniStream || !miniFat)
                return std::nullopt;
            QList<quint32> miniTable(miniFat->size() / 4);
            for (qsizetype i = 0; i < miniTable.size(); ++i)
                miniTable[i] = qFromLittleEndian<quint32>(miniFat->constData() + 4 * i);
            return Chain(start, miniTable, 64, length, &*miniStream);
        }
        return std::nullopt;
    }

private:
    quint16 U16(qint64 at) const { return qFromLittleEndian<quint16>(data_ + at); }
    quint32 U32(qint64 at) const { return qFromLittleEndian<quint32>(data_ + at); }

    static QString EntryName(const uchar* entry) {
        const quint16 bytes = qFromLittleEndian<quint16>(entry + 0x40);
        if (bytes < 2 || bytes > 64)
            return {};
        QString name(bytes / 2 - 1, Qt::Uninitialized);
        for (qsizetype i = 0; i < name.size(); ++i)
            name[i] = QChar(qFromLittleEndian<quint16>(entry + 2 * i));
        return name;
    }

    // The sectors of the allocation table, listed in the header and the chained extra sectors.
    bool LoadFat() {
        QList<quint32> fatSectors;
        const quint32 count = U32(0x2C);
        if (count > size_ / sector_) // more table sectors than the file holds
            return false;
        for (int i = 0; i < HeaderFatEntries && quint32(fatSectors.size()) < count; ++i)
            fatSectors << U32(0x4C + 4 * i);
        const qint64 perSector = sector_ / 4 - 1;
        quint32 next = U32(0x44);
        for (quint32 extra = 0; extra < U32(0x48) && quint32(fatSectors.size()) < count; ++extra) {
            const qint64 at = Offset(next);
            if (at < 0)
                return false;
            for (qint64 i = 0; i < perSector && quint32(fatSectors.size()) < count; ++i)
                fatSectors << U32(at + 4 * i);
            next = U32(at + 4 * perSector);
        }
        if (quint32(fatSectors.size()) != count)
            return false;
        fat_.reserve(fatSectors.size() * (sector_ / 4));
        for (const quint32 sector : fatSectors) {
            const qint64 at = Offset(sector);
            if (at < 0)
                return false;
            for (qint64 i = 0; i < sector_ / 4; ++i)
                fat_ << U32(at + 4 * i);
        }
        return true;
    }

    qint64 Offset(quint32 sector) const {
        const qint64 at = (qint64(sector) + 1) * sector_;
        return sector < EndOfChain - 4 && at + sector_ <= size_ ? at : -1;
    }

    // The bytes of a chain of sectors in the file, or of mini sectors in the mini stream; the
    // first length bytes (all when 0). A chain that loops or leaves the file is broken.
    std::optional<QByteArray> Chain(quint32 start, const QList<quint32>& table, qint64 unit,
                                    quint32 length, const QByteArray* mini = nullptr) const {
        QByteArray bytes;
        for (quint32 sector = start; sector != EndOfChain;) {
            if (sector >= quint32(table.size()) || bytes.size() / unit >= table.size())
                return std::nullopt;
            const qint64 at = mini ? qint64(sector) * unit : Offset(sector);
            if (at < 0 || (mini && at + unit > mini->size()))
                return std::nullopt;
            bytes.append(mini ? mini->constData() + at : reinterpret_cast<const char*>(data_ + at),
                         unit);
            if (length > 0 && bytes.size() >= qint64(length))
                break;
            sector = table.at(sector);
        }
        if (bytes.size() < qint64(length))
            return std::nullopt;
        if (length > 0)
            bytes.truncate(length);
        return bytes;
    }

    const uchar* data_;
    qint64 size_;
    qint64 sector_ = 512;
    QList<quint32> fat_;
};

} // namespace

std::optional<QByteArray> CompoundFile::Stream(const QString& path, QStringView name) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const uchar* data = file.map(0, file.size());
    if (!data)
        return std::nullopt;
    return Reader(data, file.size()).Stream(name);
}

} // namespace Platform
