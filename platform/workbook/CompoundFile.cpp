/*
 * Reads and writes compound files held whole in memory. Open loads the bytes. Load checks the
 * header and the sector size, LoadFat gathers the allocation table, and the directory is then read
 * as one chain. Stream finds an entry by name and reads its chain from the file's sectors, or from
 * mini sectors inside the mini stream. Every walk goes through Chain, whose steps are bounded by
 * its space, and through Offset. Of builds a minimal file that these readers accept.
 */
#include "platform/workbook/CompoundFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace Platform {

namespace {

// Sector numbers from EndOfChain - 4 upward are markers, not places: Offset refuses them, and
// Chain stops at EndOfChain.
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr int DirectoryEntry = 128;
constexpr int HeaderFatEntries = 109;
constexpr qint64 MiniSector = 64;

constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr quint32 FatSector = 0xFFFFFFFD;
constexpr qint64 PlainSector = 4096; // version 4: 109 table sectors map 450 MB
constexpr qint64 MiniCutoff = 4096;

void Put(QByteArray& bytes, quint32 value) {
    const quint32 little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
}

void Put16(QByteArray& bytes, quint16 value) {
    const quint16 little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
}

// Builds one 128-byte entry: the name padded to 64 bytes, its byte length with terminator at 0x40,
// then kind, colour, two empty siblings, the child at 0x4C, the start at 0x74 and the length at
// 0x78. A name of 32 or more units makes that length exceed 64, so EntryName refuses it.
QByteArray Entry(QStringView name, char kind, quint32 child, quint32 start, quint32 length) {
    QByteArray entry(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    entry.resize(64, '\0');
    Put16(entry, quint16((name.size() + 1) * 2));
    entry += kind;
    entry += '\1'; // black
    Put(entry, NoStream);
    Put(entry, NoStream);
    Put(entry, child);
    entry.resize(0x74, '\0');
    Put(entry, start);
    Put(entry, length);
    Put(entry, 0);
    return entry;
}

// Has no bounds check: callers keep at + 4 within bytes. Header fields meet this because Load
// refuses files under 512 bytes.
quint32 U32(const QByteArray& bytes, qint64 at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The stored length counts the terminator, so 18 bytes give an 8-character name.
QString EntryName(const uchar* entry) {
    const quint16 bytes = qFromLittleEndian<quint16>(entry + 0x40);
    if (bytes < 2 || bytes > 64)
        return {};
    QString name(bytes / 2 - 1, Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i)
        name[i] = QChar(qFromLittleEndian<quint16>(entry + 2 * i));
    return name;
}

} // namespace

std::optional<CompoundFile> CompoundFile::Open(const QString& path) {
    // Held whole: only a regular file, never a pipe or a device that never ends.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    CompoundFile compound(file.readAll());
    if (file.error() != QFileDevice::NoError || !compound.Load())
        return std::nullopt;
    return compound;
}

bool CompoundFile::Load() {
    if (data_.size() < 512 ||
        qFromLittleEndian<quint64>(data_.constData()) != 0xE11AB1A1E011CFD0ULL)
        return false;
    const quint16 shift = qFromLittleEndian<quint16>(data_.constData() + 0x1E);
    const quint16 miniShift = qFromLittleEndian<quint16>(data_.constData() + 0x20);
    // Accepts only 512- or 4096-byte sectors, and mini sectors must be 64 bytes to match
    // MiniSector.
    if ((shift != 9 && shift != 12) || miniShift != 6)
        return false;
    sector_ = qint64(1) << shift;
    if (!LoadFat())
        return false;
    // Length 0 reads the whole directory chain. Fewer than 128 bytes cannot hold the root entry
    // that Stream takes the mini stream from.
    auto directory = Chain(U32(data_, 0x30), fat_, sector_, 0);
    if (!directory || directory->size() < DirectoryEntry)
        return false;
    directory_ = std::move(*directory);
    return true;
}

// The sectors of the allocation table, listed in the header and the chained extra sectors. A
// table of more sectors than the file holds, or an extra sector met twice, is broken.
bool CompoundFile::LoadFat() {
    const qint64 sectors = data_.size() / sector_;
    const quint32 count = U32(data_, 0x2C);
    const quint32 extraSectors = U32(data_, 0x48);
    // Both counts are checked against the file's sectors before anything is allocated or walked,
    // so a forged count cannot grow the lists past the file.
    if (count > sectors || extraSectors > sectors)
        return false;
    QList<quint32> fatSectors;
    for (int i = 0; i < HeaderFatEntries && quint32(fatSectors.size()) < count; ++i)
        fatSectors << U32(data_, 0x4C + 4 * i);
    // The last slot of each extra sector names the next extra sector, so a 4096-byte sector yields
    // 1023 table numbers.
    const qint64 perSector = sector_ / 4 - 1;
    std::vector<bool> seen(sectors);
    quint32 next = U32(data_, 0x44);
    for (quint32 extra = 0; extra < extraSectors && quint32(fatSectors.size()) < count; ++extra) {
        const qint64 at = Offset(next);
        // Offset succeeds only for next below the sector count, so seen is indexed in range.
        // Meeting a sector twice means the chain loops.
        if (at < 0 || seen[next])
            return false;
        seen[next] = true;
        for (qint64 i = 0; i < perSector && quint32(fatSectors.size()) < count; ++i)
            fatSectors << U32(data_, at + 4 * i);
        next = U32(data_, at + 4 * perSector);
    }
    if (quint32(fatSectors.size()) != count)
        return false;
    fat_.reserve(fatSectors.size() * (sector_ / 4));
    for (const quint32 sector : fatSectors) {
        const qint64 at = Offset(sector);
        if (at < 0)
            return false;
        for (qint64 i = 0; i < sector_ / 4; ++i)
            fat_ << U32(data_, at + 4 * i);
    }
    return true;
}

qint64 CompoundFile::Offset(quint32 sector) const {
    // The header fills the first sector-sized block, so with 512-byte sectors, sector 3 starts at
    // 2048. A sector that would run past the end gives -1.
    const qint64 at = (qint64(sector) + 1) * sector_;
    return sector < EndOfChain - 4 && at + sector_ <= data_.size() ? at : -1;
}

std::optional<QByteArray> CompoundFile::Stream(QStringView name) const {
    const auto* root = reinterpret_cast<const uchar*>(directory_.constData());
    // Scans entries flatly, not through the directory tree; the first stream entry (kind 2) with
    // the name wins.
    for (qsizetype at = 0; at + DirectoryEntry <= directory_.size(); at += DirectoryEntry) {
        const uchar* entry = root + at;
        if (entry[0x42] != 2 || EntryName(entry) != name)
            continue;
        const quint32 start = qFromLittleEndian<quint32>(entry + 0x74);
        const quint32 length = qFromLittleEndian<quint32>(entry + 0x78);
        if (length >= U32(data_, 0x38))
            return Chain(start, fat_, sector_, length);
        // A short stream lies in the mini stream, whose chain starts at the root entry.
        const auto miniStream = Chain(qFromLittleEndian<quint32>(root + 0x74), fat_, sector_,
                                      qFromLittleEndian<quint32>(root + 0x78));
        const auto miniFat = Chain(U32(data_, 0x3C), fat_, sector_, 0);
        if (!miniStream || !miniFat)
            return std::nullopt;
        // Rebuilds the mini table and mini stream on each call.
        QList<quint32> miniTable(miniFat->size() / 4);
        for (qsizetype i = 0; i < miniTable.size(); ++i)
            miniTable[i] = U32(*miniFat, 4 * i);
        return Chain(start, miniTable, MiniSector, length, &*miniStream);
    }
    return std::nullopt;
}

QByteArray CompoundFile::Of(QStringView name, QByteArray stream) {
    // A stream under the cutoff would be looked for in the mini stream.
    stream.resize(
        std::max(MiniCutoff, (stream.size() + PlainSector - 1) / PlainSector * PlainSector), '\0');
    // A 10000-byte stream pads to 12288 bytes, three sectors. A 100-byte stream pads to 4096, and
    // the entry records the padded size.
    const quint32 streamSectors = quint32(stream.size() / PlainSector);
    const quint32 perFat = PlainSector / 4;
    quint32 fatSectors = 1;
    // The table must number its own sectors, the directory sector and the stream's. For three
    // stream sectors, one table sector of 1024 entries covers 1 + 1 + 3.
    while (fatSectors * perFat < fatSectors + 1 + streamSectors)
        ++fatSectors;
    // The header lists 109 table sectors; more would need extra sectors (a stream past 450 MB).
    if (fatSectors > HeaderFatEntries)
        return {};
    const quint32 directory = fatSectors;
    const quint32 first = directory + 1;
    QByteArray file = QByteArray::fromHex("D0CF11E0A1B11AE1");
    file.resize(0x18, '\0');
    // The 12 at 0x1E and the 6 at 0x20 are the shifts Load checks, giving 4096-byte sectors and
    // 64-byte mini sectors.
    for (const quint16 value : {0x3E, 4, 0xFFFE, 12, 6})
        Put16(file, value);
    file.resize(0x28, '\0');
    Put(file, 1); // directory sectors
    // From 0x2C these are: the table sector count, the directory's first sector, the cutoff at
    // 0x38 that Stream compares against, no mini table, and no extra table sectors.
    for (const quint32 value :
         {fatSectors, directory, 0u, quint32(MiniCutoff), EndOfChain, 0u, EndOfChain, 0u})
        Put(file, value);
    for (quint32 i = 0; i < HeaderFatEntries; ++i)
        Put(file, i < fatSectors ? i : NoStream);
    file.resize(PlainSector, '\0'); // the header fills the first sector
    // In the three-sector example, entry 0 marks the table sector and 1 ends the directory.
    // Entries 2 and 3 point onward, 4 ends the stream, and the rest are free.
    for (quint32 i = 0; i < fatSectors * perFat; ++i) {
        if (i < fatSectors)
            Put(file, FatSector);
        else if (i == directory || i == first + streamSectors - 1)
            Put(file, EndOfChain);
        else if (i > directory && i < first + streamSectors)
            Put(file, i + 1);
        else
            Put(file, NoStream);
    }
    // The root's child is entry 1, the stream. The root's empty chain means there is no mini
    // stream, so the stream must lie in plain sectors.
    QByteArray entries = Entry(u"Root Entry", 5, 1, EndOfChain, 0) +
                         Entry(name, 2, NoStream, first, quint32(stream.size()));
    entries.resize(PlainSector, '\0');
    return file + entries + stream;
}

// The bytes of a chain of sectors in the file, or of mini sectors in the mini stream; the
// first length bytes (all when 0). A chain cannot pass more sectors than its space holds: one
// that does loops, and one that leaves its space, or is shorter than length, is broken.
std::optional<QByteArray> CompoundFile::Chain(quint32 start, const QList<quint32>& table,
                                              qint64 unit, quint32 length,
                                              const QByteArray* mini) const {
    const qint64 space = mini ? mini->size() : data_.size();
    if (qint64(length) > space)
        return std::nullopt;
    const qint64 units = space / unit;
    QByteArray bytes;
    bytes.reserve(length);
    for (quint32 sector = start; sector != EndOfChain;) {
        // Stopping once the chain has passed as many units as the space holds keeps a looping
        // chain to linear time.
        if (sector >= quint32(table.size()) || bytes.size() / unit >= units)
            return std::nullopt;
        // Mini sectors count from 0 inside the mini stream, while file sectors go through Offset
        // past the header.
        const qint64 at = mini ? qint64(sector) * unit : Offset(sector);
        if (at < 0 || at + unit > space)
            return std::nullopt;
        bytes.append((mini ? mini->constData() : data_.constData()) + at, unit);
        // Stops at length rather than at the chain's end, so a longer chain is no error; the
        // surplus of the last unit is cut below.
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

} // namespace Platform
