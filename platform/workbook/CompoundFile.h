#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Platform {

// A compound file (the container of a .xls), its tables checked against the file's size: no
// walk through it goes further than the file's sectors, so a looping or oversized table is
// refused in time linear in the file.
class CompoundFile {
public:
    // Nothing when the file is no compound file, or its allocation or directory chain loops,
    // leaves the file or claims more sectors than the file holds.
    static std::optional<CompoundFile> Open(const QString& path);

    // A stream of the root storage by its name; nothing when there is none or its chain is
    // broken, loops or is longer than the file.
    std::optional<QByteArray> Stream(QStringView name) const;

    // A compound file of 4096-byte sectors that holds stream alone under name, laid out plainly
    // (the allocation table, the directory, then the stream's sectors in order): for a reader
    // that follows the tables as far as they claim.
    static QByteArray Of(QStringView name, QByteArray stream);

private:
    explicit CompoundFile(QByteArray data) : data_(std::move(data)) {}
    bool Load();
    bool LoadFat();
    qint64 Offset(quint32 sector) const;
    std::optional<QByteArray> Chain(quint32 start, const QList<quint32>& table, qint64 unit,
                                    quint32 length, const QByteArray* mini = nullptr) const;

    QByteArray data_;
    qint64 sector_ = 512;
    QList<quint32> fat_;
    QByteArray directory_;
};

} // namespace Platform
