/*
 * Merges an imported signatures folder into the local one. The list file signs.dll drives the
 * import line by line, and each line brings its sign_ text file and its list line in together as
 * one AtomicFileGroup commit. The list and all sign_*.dll files are marked handled, so the final
 * MergeFolder copies only the rest. Recover runs first, completing or undoing a group left half
 * done.
 */
#include "mailcore/transfer/SignaturesImport.h"

#include "foundation/LineFile.h"
#include "mailcore/services/SafeName.h"
#include "mailcore/transfer/FolderLookup.h"
#include "mailcore/transfer/TreeCopier.h"
#include "platform/files/AtomicFileGroup.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <utility>

namespace Mailcore {

namespace {

constexpr QLatin1StringView ListName("signs.dll");
constexpr QLatin1StringView Prefix("sign_");
constexpr QLatin1StringView Suffix(".dll");

// The name is the first Tab-separated field of a list line; a line with no Tab is all name.
QString NameOf(const QString& line) {
    return line.section(u'\t', 0, 0);
}

} // namespace

SignaturesImport::SignaturesImport(TreeCopier& copier, QString signsPath)
    : copier_(copier), path_(std::move(signsPath)) {}

void SignaturesImport::Run(const QString& source) {
    if (!copier_.MakeFolder(path_))
        return;
    Platform::AtomicFileGroup::Recover(path_); // an import cut short is completed or undone
    const QString sourceList = FolderLookup::Child(source, ListName);
    // sign_ files are handled whether or not the list names them, so a text with no list line
    // never comes in.
    QSet<QString> handled{sourceList};
    for (const QString& fileName :
         QDir(source).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (fileName.startsWith(Prefix, Qt::CaseInsensitive) &&
            fileName.endsWith(Suffix, Qt::CaseInsensitive))
            handled << source + u'/' + fileName;
    if (!sourceList.isEmpty()) {
        QByteArray bytes;
        // A list refused by ReadFile is already noted; no signature comes in then, yet the other
        // files are still merged below.
        if (copier_.ReadFile(sourceList, bytes, TreeCopier::Kind::Record)) {
            if (const auto text = Fundal::LineFile::Decode(sourceList, bytes)) {
                for (const QString& line : Fundal::LineFile::Split(*text)) {
                    // A stop is honoured between signatures, each one already committed whole; the
                    // remaining files are then not merged.
                    if (copier_.Stopping())
                        return;
                    ImportSignature(source, line);
                }
            } else {
                copier_.Fail(sourceList);
            }
        }
    }
    copier_.MergeFolder(source, path_, handled); // anything else as in any folder
}

void SignaturesImport::ImportSignature(const QString& source, const QString& line) {
    const QString name = NameOf(line);
    // SafeName gives the empty text for a name it will not turn into a file path, and such a line
    // is passed over without a report.
    const QString target = SafeName::FilePath(path_, Prefix, name, Suffix);
    if (name.isEmpty() || target.isEmpty())
        return;
    // The text (or, for a linked signature, the local text going) and the line change as one:
    // the list never names a signature without the text it came with.
    Platform::AtomicFileGroup group(path_);
    // Looked up by the name in the list, case aside: the name Work finds sign_work.dll.
    const QString from = FolderLookup::Child(source, Prefix + name + Suffix);
    // When the source has no text, the local text file is removed in the same group as the list
    // edit.
    if (from.isEmpty()) {
        group.Remove(QFileInfo(target).fileName());
    } else {
        QByteArray text;
        // An unreadable text also leaves out its list line, since the group is never committed.
        if (!copier_.ReadFile(from, text, TreeCopier::Kind::Content))
            return;
        group.Replace(QFileInfo(target).fileName(), text);
    }
    const QString list = path_ + u'/' + ListName;
    // The list edit is staged in the group rather than written, so it lands only together with the
    // text change.
    group.Update(ListName, Fundal::LineFile::Editing(
                               list,
                               [&](QStringList& lines, qint32) {
                                   const auto same = [&](const QString& local) {
                                       return NameOf(local) == name;
                                   };
                                   // The first line with this name is replaced in place and later
                                   // duplicates are removed. E.g. local A, B, A with an imported
                                   // A' gives A', B.
                                   const auto at = std::find_if(lines.begin(), lines.end(), same);
                                   if (at == lines.end()) {
                                       lines << line;
                                       return true;
                                   }
                                   *at = line;
                                   lines.erase(std::remove_if(at + 1, lines.end(), same),
                                               lines.end());
                                   return true;
                               },
                               true));
    // Commit yields the path that failed, if any, and that path is reported; the next signature
    // still runs.
    if (const auto failed = group.Commit())
        copier_.Fail(*failed);
}

} // namespace Mailcore
