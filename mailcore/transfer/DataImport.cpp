/*
 * Runs an import set by set. Check refuses an empty source path or an empty choice. Run then finds
 * the source root, which is the KorbData folder of an export or the installation folder of an
 * older version, and walks DataSets::Rows in order, handing each ticked set to the handler that
 * its path or caption picks. Every handler reports into one TreeCopier, and its failure list alone
 * decides between IMPORT_SUCC and IMPORT_FAILED, so a failed set does not stop the others. An
 * older version's account and proxy are appended by appendConverted, and the options file and
 * record sets pass through copySealed.
 */
#include "mailcore/transfer/DataImport.h"

#include "mailcore/transfer/ClearPasswords.h"
#include "mailcore/transfer/DataExport.h"
#include "mailcore/transfer/DataSets.h"
#include "mailcore/transfer/FolderLookup.h"
#include "mailcore/transfer/LogsImport.h"
#include "mailcore/transfer/OlderOptions.h"
#include "mailcore/transfer/OlderTemplates.h"
#include "mailcore/transfer/SignaturesImport.h"
#include "mailcore/transfer/TemplatesImport.h"
#include "mailcore/transfer/TreeCopier.h"

#include "platform/charset/Ansi.h"
#include "platform/files/FolderLock.h"

#include <QFileInfo>

namespace Mailcore {

QString DataImport::Check(const QString& sourcePath, const QStringList& ticked) {
    if (sourcePath.isEmpty())
        return QStringLiteral("SELECT_PATH");
    if (DataSets::NothingChosen(ticked))
        return QStringLiteral("NEED_DATA");
    return {};
}

TransferResult DataImport::Run(Source source, const QString& sourcePath, const QStringList& ticked,
                               const std::atomic<bool>* stop) const {
    // Run repeats Check itself, so a caller that skipped it still gets SELECT_PATH or NEED_DATA
    // and nothing is touched.
    if (const QString key = Check(sourcePath, ticked); !key.isEmpty())
        return {key, {}};
    TreeCopier copier(stop);
    // For an export the root is the KorbData entry whatever its letter case; ExistingExport gives
    // the empty text when there is none.
    const QString root =
        source == Source::Export ? DataExport::ExistingExport(sourcePath) : sourcePath;
    const QFileInfo rootInfo(root);
    // A root that is itself a link is refused like a missing one. When no KorbData was found, the
    // report names where it was expected, e.g. /media/usb/KorbData for /media/usb.
    if (root.isEmpty() || !rootInfo.isDir() || rootInfo.isSymLink()) {
        // Gone since it was chosen: nothing can be imported, and that is no success.
        const QString missing =
            root.isEmpty() ? sourcePath + u'/' + QString::fromLatin1(DataExport::FolderName) : root;
        return {QStringLiteral("IMPORT_FAILED"), {missing}};
    }
    // Declared outside the loop so that the options file and both record sets are sealed through
    // the same instance.
    ClearPasswords passwords;
    for (const DataSet& set : DataSets::Rows()) {
        // Checked before each set, so a stop ends the run between sets; with no failure noted so
        // far, the result is still IMPORT_SUCC.
        if (copier.Stopping())
            break;
        // The All Data row has an empty path and is skipped; sets are matched to the ticked list
        // by caption.
        if (set.RelativePath.isEmpty() || !ticked.contains(set.Caption))
            continue;
        const QString target = data_.DataFolder + u'/' + set.RelativePath;
        // Macros are never taken from an older version; its account and proxy are converted from
        // data/options.dll instead of copied.
        if (source == Source::OlderVersion) {
            if (set.Caption == QLatin1String(DataSets::Macros))
                continue;
            if (set.Caption == QLatin1String(DataSets::SMTPAccounts) ||
                set.Caption == QLatin1String(DataSets::ProxyServers)) {
                appendConverted(copier,
                                FolderLookup::Path(root, QStringLiteral("data/options.dll")),
                                set.Caption);
                continue;
            }
        }
        QString link;
        const QString from = FolderLookup::Path(root, set.RelativePath, &link);
        // A link on the way is reported and the set left out. The order of the tests matters:
        // templates, signatures and logs are matched by path before set.Folder, so they get
        // merging handlers while any other folder set is merged by TreeCopier.
        if (!link.isEmpty())
            copier.Fail(link);
        else if (from.isEmpty())
            continue; // the source lacks this set: the data folder keeps its own
        else if (set.RelativePath == u"data/templates")
            ImportTemplates(copier, root, from, target);
        else if (set.RelativePath == u"data/signs")
            SignaturesImport(copier, target).Run(from);
        else if (set.RelativePath == u"logs")
            LogsImport(copier, target).Run(from);
        else if (set.Folder)
            copier.MergeFolder(from, target);
        else if (set.RelativePath == u"data/options.dll")
            copySealed(copier, from, target, [&](const QByteArray& bytes) {
                // The older Passwd keys of the account and proxy sections are dropped first, then
                // ClearPasswords seals what remains; an empty optional leaves the settings file
                // out and names it.
                return passwords.OptionsFile(OlderOptions::WithoutPasswords(bytes));
            });
        else if (set.Caption == QLatin1String(DataSets::SMTPAccounts) ||
                 set.Caption == QLatin1String(DataSets::ProxyServers))
            copySealed(copier, from, target,
                       [&](const QByteArray& bytes) { return passwords.RecordFile(bytes); });
        else
            copier.CopyFile(from, target);
    }
    // Any entry from any handler makes the whole import IMPORT_FAILED, though the sets that
    // succeeded stay written.
    if (copier.Failures().isEmpty())
        return {QStringLiteral("IMPORT_SUCC"), {}};
    return {QStringLiteral("IMPORT_FAILED"), copier.Failures()};
}

void DataImport::ImportTemplates(TreeCopier& copier, const QString& root, const QString& from,
                                 const QString& target) {
    // The OlderTemplates object owns the temporary converted copy, so it must outlive the
    // TemplatesImport run that reads from converted; both therefore live in this one function.
    OlderTemplates older;
    const QString converted =
        older.Prepare(copier, from, FolderLookup::Path(root, QStringLiteral("data/options.dll")));
    // Empty means Prepare has already noted the failure in copier, and the templates set is left
    // out.
    if (!converted.isEmpty())
        TemplatesImport(copier, target).Run(converted);
}

void DataImport::copySealed(TreeCopier& copier, const QString& from, const QString& target,
                            const Seal& seal) {
    // No clear password reaches our files: an older version kept them in the options file and
    // in its records; they are sealed (or, the options file's own keys, left out).
    QByteArray bytes;
    // Read as a Record, the size-bounded kind; a refusal is already noted by ReadFile.
    if (!copier.ReadFile(from, bytes, TreeCopier::Kind::Record))
        return;
    // An empty optional from seal means the file could not be sealed; the source path is reported
    // and nothing is written.
    if (const auto sealed = seal(bytes))
        copier.WriteFile(target, *sealed);
    else
        copier.Fail(from);
}

void DataImport::appendConverted(TreeCopier& copier, const QString& optionsFile,
                                 const QString& caption) const {
    // An options file absent from the older installation adds nothing and reports nothing.
    if (optionsFile.isEmpty())
        return;
    // A link is reported rather than read.
    if (QFileInfo(optionsFile).isSymLink()) {
        copier.Fail(optionsFile);
        return;
    }
    const bool account = caption == QLatin1String(DataSets::SMTPAccounts);
    const OlderOptions older(optionsFile);
    const OlderOptions::Converted converted =
        account ? older.SMTPAccountLine() : older.ProxyServerLine();
    // The report names the file and section, e.g. .../data/options.dll [SMTP Account], so the
    // record left out can be told apart.
    if (converted.outcome == OlderOptions::Outcome::Unprotected) {
        copier.Fail(optionsFile + QStringLiteral(" [") +
                    QString::fromLatin1(account ? OlderOptions::AccountSection
                                                : OlderOptions::ProxySection) +
                    u']');
        return;
    }
    // Outcome None, an address of fewer than four characters, adds nothing and is no failure.
    if (converted.outcome != OlderOptions::Outcome::Line)
        return;
    const QString target = account ? data_.psSMTPFile : data_.psProxyFile;
    // No other writer may slip in between reading the lines and writing them back.
    const Platform::FolderLock lock(QFileInfo(target).absolutePath(), false);
    QByteArray bytes;
    if (!copier.ReadFile(target, bytes, TreeCopier::Kind::Record))
        return;
    // Example: existing bytes ending in a record with no line end get CRLF first, so the new
    // record is not glued onto the last one.
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += "\r\n"; // the new record starts a line of its own
    // The record is appended, never replacing the local accounts or proxies, encoded by the
    // platform's Ansi encoder and ended by CRLF.
    copier.WriteFile(target, bytes + Platform::Ansi::Encode(converted.line) + "\r\n");
}

} // namespace Mailcore
