/*
 * Exports the data folder. Check returns a message key for a missing destination, an empty
 * selection or a destination inside the data folder. Run copies the data folder into the export
 * folder, skipping unticked data sets and the marker and queues files. It then removes those same
 * paths from an export already in that place. The result carries a success key, or a failure key
 * with the copier's failures.
 */
#include "mailcore/transfer/DataExport.h"

#include "mailcore/transfer/DataSets.h"
#include "mailcore/transfer/FolderLookup.h"
#include "mailcore/transfer/TreeCopier.h"
#include "platform/files/FolderIdentity.h"

#include <QFileInfo>

namespace Mailcore {

QString DataExport::Check(const QString& destination, const QStringList& ticked) const {
    if (destination.isEmpty())
        return QStringLiteral("SELECT_PATH");
    if (DataSets::NothingChosen(ticked))
        return QStringLiteral("NEED_DATA");
    if (InsideDataFolder(destination))
        return QStringLiteral("EXPORT_IN_DATA");
    return {};
}

bool DataExport::InsideDataFolder(const QString& destination) const {
    const QString data = Platform::FolderIdentity::ResolvedPath(data_.DataFolder);
    const QString target = Platform::FolderIdentity::ResolvedPath(destination);
    // Paths are compared after resolving. The trailing "/" keeps a sibling such as "Data2" beside
    // "Data" from counting as inside.
    return target == data || target.startsWith(data + u'/');
}

// An empty result means there is no such child, and Run then builds the path itself.
QString DataExport::ExistingExport(const QString& destination) {
    return FolderLookup::Child(destination, QString::fromLatin1(FolderName));
}

TransferResult DataExport::Run(const QString& destination, const QStringList& ticked) const {
    if (const QString key = Check(destination, ticked); !key.isEmpty())
        return {key, {}};
    QString target = ExistingExport(destination);
    if (target.isEmpty())
        target = destination + u'/' + QString::fromLatin1(FolderName);

    QStringList dropped; // relative paths that the export must not hold
    // A set with an empty RelativePath is always exported.
    for (const DataSet& set : DataSets::Rows()) {
        if (!set.RelativePath.isEmpty() && !ticked.contains(set.Caption))
            dropped << set.RelativePath;
    }
    const QString root = data_.DataFolder + u'/';
    // These two files are made relative by cutting the data folder prefix from their paths.
    dropped << data_.MarkerFile.mid(root.size()) << data_.QueuesFile.mid(root.size());

    QSet<QString> skip;
    for (const QString& relative : dropped)
        skip << root + relative;
    TreeCopier copier;
    copier.MergeFolder(data_.DataFolder, target, skip);
    const QFileInfo made(target);
    // Old paths are removed only when the target is a real folder, so nothing is removed through a
    // link or from a plain file.
    for (const QString& relative : made.isDir() && !made.isSymLink() ? dropped : QStringList()) {
        // An earlier export in the same place may still hold them.
        const QString old = FolderLookup::Path(target, relative);
        if (!old.isEmpty())
            copier.Remove(old);
    }
    if (copier.Failures().isEmpty())
        return {QStringLiteral("EXPORT_SUCC"), {}};
    return {QStringLiteral("EXPORT_FAILED"), copier.Failures()};
}

} // namespace Mailcore
