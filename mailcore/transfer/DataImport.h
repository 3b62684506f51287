#pragma once

#include "mailcore/data/DataPaths.h"
#include "mailcore/transfer/TransferResult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

namespace Mailcore {

class TreeCopier;

// Brings the ticked data sets into the data folder from an export (the folder that holds
// KorbData) or from an older version's installation folder. A file set replaces its file; the
// templates, the signatures and the logs are merged with what the user made here since, and
// older templates are converted first (OlderTemplates); the older version's account and proxy
// are converted and appended.
class DataImport {
public:
    enum class Source { Export, OlderVersion };

    explicit DataImport(DataPaths data) : data_(std::move(data)) {}

    // SELECT_PATH or NEED_DATA when the import cannot start, else the empty text.
    static QString Check(const QString& sourcePath, const QStringList& ticked);

    // The import itself, after Check and the question before replacing: IMPORT_SUCC, or
    // IMPORT_FAILED with the paths that failed or were left out (a file refused as no regular
    // file or as too large is named with the reason; the rest of the import goes on). A set
    // the source lacks is passed over. Each template and each signature comes in as one change
    // (AtomicFileGroup). stop, when given, may be set from another thread: the run ends after
    // the template, signature, log or file in hand.
    TransferResult Run(Source source, const QString& sourcePath, const QStringList& ticked,
                       const std::atomic<bool>* stop = nullptr) const;

private:
    static void ImportTemplates(TreeCopier& copier, const QString& root, const QString& from,
                                const QString& target);
    using Seal = std::function<std::optional<QByteArray>(const QByteArray& bytes)>;
    // Copies from to target through seal; a file seal refuses is left out and reported.
    static void copySealed(TreeCopier& copier, const QString& from, const QString& target,
                           const Seal& seal);
    void appendConverted(TreeCopier& copier, const QString& optionsFile,
                         const QString& caption) const;

    DataPaths data_;
};

} // namespace Mailcore
