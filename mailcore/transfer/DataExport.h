#pragma once

#include "mailcore/data/DataPaths.h"
#include "mailcore/transfer/TransferResult.h"

#include <QString>
#include <QStringList>

namespace Mailcore {

// Copies the data folder into the folder KorbData of a destination, less the data sets not
// ticked, the send queue and the data folder's marker file. Only reads the data folder.
class DataExport {
public:
    static constexpr auto FolderName = "KorbData";

    explicit DataExport(DataPaths data) : data_(std::move(data)) {}

    // The message key that stops an export before anything is written (SELECT_PATH, NEED_DATA,
    // EXPORT_IN_DATA), or the empty text.
    QString Check(const QString& destination, const QStringList& ticked) const;

    // True when destination lies in the data folder, links resolved: the copy would copy itself.
    bool InsideDataFolder(const QString& destination) const;

    // The KorbData folder already in destination, whatever its letter case; empty when none.
    static QString ExistingExport(const QString& destination);

    // The export itself, after Check and the question about an existing KorbData: EXPORT_SUCC,
    // or EXPORT_FAILED with the paths that failed or were left out.
    TransferResult Run(const QString& destination, const QStringList& ticked) const;

private:
    DataPaths data_;
};

} // namespace Mailcore
