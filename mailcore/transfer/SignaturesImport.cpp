#include "mailcore/transfer/SignaturesImport.h"

#include "foundation/LineFile.h"
#include "mailcore/services/SafeName.h"
#include "mailcore/transfer/FolderLookup.h"
#include "mailcore/transfer/TreeCopier.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <utility>

namespace Mailcore {

namespace {

constexpr QLatin1StringView ListName("signs.dll");
constexpr QLatin1StringView Prefix("sign_");
constexpr QLatin1StringView Suffix(".dll");

QString NameOf(const QString& line) {
    return line.section(u'\t', 0, 0);
}

} // namespace

SignaturesImport::SignaturesImport(TreeCopier& copier, QString signsPath)
    : copier_(copier), path_(std::move(signsPath)) {}

void SignaturesImport::Run(const QString& source) {
    if (!copier_.MakeFolder(path_))
        return;
    const QString sourceList = FolderLookup::Child(source, ListName);
    QSet<QString> handled{sourceList};
    for (const QString& fileName :
         QDir(source).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (fileName.startsWith(Prefix, Qt::CaseInsensitive) &&
            fileName.endsWith(Suffix, Qt::CaseInsensitive))
            handled << source + u'/' + fileName;
    if (!sourceList.isEmpty()) {
        QByteArray bytes;
        if (copier_.ReadFile(sourceList, bytes)) {
            if (const auto text = Fundal::LineFile::Decode(sourceList, bytes))
                MergeList(ImportTexts(source, Fundal::LineFile::Split(*text)));
            else
                copier_.Fail(sourceList);
        }
    }
    copier_.MergeFolder(source, path_, handled); // anything else as in any folder
}

QStringList SignaturesImport::ImportTexts(const QString& source, const QStringList& lines) {
    QStringList imported;
    for (const QString& line : lines) {
        const QString name = NameOf(line);
        const QString target = SafeName::FilePath(path_, Prefix, name, Suffix);
        if (name.isEmpty() || target.isEmpty())
            continue;
        const QString from = FolderLookup::Child(source, Prefix + name + Suffix);
        // A linked signature has no text of its own: a local text of the name goes with it.
        const bool ok = from.isEmpty() ? copier_.Remove(target) : copier_.CopyFile(from, target);
        if (ok)
            imported << line;
    }
    return imported;
}

void SignaturesImport::MergeList(const QStringList& imported) {
    const QString list = path_ + u'/' + ListName;
    // Under the folder's lock, in one replacement: a signature saved meanwhile keeps its line.
    const bool merged = Fundal::LineFile::Edit(
        list,
        [&](QStringList& lines, qint32) {
            for (const QString& line : imported) {
                const QString name = NameOf(line);
                const auto same = [&](const QString& local) {
                    return NameOf(local) == name;
                };
                const auto at = std::find_if(lines.begin(), lines.end(), same);
                if (at == lines.end()) {
                    lines << line;
                    continue;
                }
                *at = line;
                lines.erase(std::remove_if(at + 1, lines.end(), same), lines.end());
            }
            return true;
        },
        true);
    if (!merged)
        copier_.Fail(list);
}

} // namespace Mailcore
