#include "mailcore/transfer/TemplatesImport.h"

#include "foundation/LineFile.h"
#include "foundation/TxtFile.h"
#include "mailcore/services/SafeName.h"
#include "mailcore/services/TemplateId.h"
#include "mailcore/services/TemplateName.h"
#include "mailcore/services/TemplateUpgrade.h"
#include "mailcore/transfer/FolderLookup.h"
#include "mailcore/transfer/TreeCopier.h"
#include "platform/charset/Ansi.h"
#include "platform/files/AtomicFileGroup.h"
#include "platform/files/FolderLock.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <optional>
#include <utility>

namespace Mailcore {
namespace {

constexpr QLatin1StringView Head("head_");
constexpr QLatin1StringView Content("content_");
constexpr QLatin1StringView Schedule("sche_");
constexpr QLatin1StringView Suffix(".dll");

struct TemplateFile {
    QLatin1StringView prefix;
    QString name;
};

// A file that belongs to a template: its kind and the template's name.
std::optional<TemplateFile> TemplateFileOf(const QString& fileName) {
    if (!fileName.endsWith(Suffix))
        return std::nullopt;
    for (const QLatin1StringView prefix : {Head, Content, Schedule}) {
        if (!fileName.startsWith(prefix) || fileName.size() <= prefix.size() + Suffix.size())
            continue;
        const QString name =
            fileName.sliced(prefix.size(), fileName.size() - prefix.size() - Suffix.size());
        if (SafeName::IsSafe(name))
            return TemplateFile{prefix, name};
    }
    return std::nullopt;
}

// Folders too: one that stands where a template's file belongs is refused by its own name,
// never copied over the local file.
QStringList FileNames(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

TemplatesImport::TemplatesImport(TreeCopier& copier, QString templatesPath)
    : copier_(copier), path_(std::move(templatesPath)) {}

void TemplatesImport::Run(const QString& source) {
    Platform::AtomicFileGroup::Recover(path_); // a save cut short is completed or undone first
    if (!copier_.MakeFolder(path_))
        return;
    LearnSpellings();
    const QString sourceList = FolderLookup::Child(source, QStringLiteral("templates.dll"));
    // The record of the folder's own conversions stays its own: the imported heads come in
    // converted already.
    QSet<QString> copied{sourceList,
                         FolderLookup::Child(source, QLatin1String(TemplateUpgrade::RecordFile))};
    // Each template's files by the spelling they take here, by kind.
    QMap<QString, QHash<QLatin1StringView, QString>> templates;
    for (const QString& fileName : FileNames(source)) {
        if (const auto file = TemplateFileOf(fileName)) {
            const QString from = source + u'/' + fileName;
            copied << from;
            templates[Spelling(file->name)].insert(file->prefix, from);
        }
    }
    const QStringList imported = sourceList.isEmpty() ? QStringList() : ImportedNames(sourceList);
    // In the imported list's order, so the names it adds to the list here keep that order.
    QStringList order;
    for (const QString& name : imported)
        if (const QString spelling = Spelling(name);
            templates.contains(spelling) && !order.contains(spelling))
            order << spelling;
    for (auto it = templates.cbegin(); it != templates.cend(); ++it)
        if (!order.contains(it.key()))
            order << it.key();
    for (const QString& name : std::as_const(order)) {
        if (copier_.Stopping())
            return;
        ImportTemplate(name, templates.value(name));
    }
    copier_.MergeFolder(source, path_, copied); // everything else as it is
    if (!copier_.Stopping())
        MergeList(imported);
}

void TemplatesImport::ImportTemplate(const QString& name,
                                     const QHash<QLatin1StringView, QString>& files) {
    // Head, content, schedule and list line change as one (as a save does): a reader, the
    // scheduler too, sees the old template or the imported one, and a kill leaves one of them.
    // The ids of the folder's heads are read under the same lock.
    const Platform::FolderLock lock(path_);
    Platform::AtomicFileGroup group(path_);
    const auto fileName = [&](QLatin1StringView prefix) {
        return QFileInfo(SafeName::FilePath(path_, prefix, name, Suffix)).fileName();
    };
    if (fileName(Head).isEmpty())
        return copier_.Fail(path_ + u'/' + Head + name + Suffix);
    // An imported template replaces the local one whole: a part the export lacks (above all a
    // schedule) goes, so the old schedule never fires for the new template.
    if (files.contains(Head)) {
        for (const QLatin1StringView prefix : {Schedule, Content})
            if (!files.contains(prefix))
                group.Remove(fileName(prefix));
    }
    for (const QLatin1StringView prefix : {Content, Head, Schedule}) {
        const auto from = files.constFind(prefix);
        if (from == files.cend())
            continue;
        QByteArray bytes;
        // A part that cannot be read keeps the whole local template as it is.
        if (!copier_.ReadFile(*from, bytes,
                              prefix == Content ? TreeCopier::Kind::Content
                                                : TreeCopier::Kind::Record))
            return;
        group.Replace(fileName(prefix), prefix == Head ? OwnId(name, bytes) : bytes);
    }
    if (files.contains(Head) || files.contains(Schedule)) {
        const QString list = TemplateName::ListFile(path_);
        group.Update(QFileInfo(list).fileName(), Fundal::LineFile::Editing(
                                                     list,
                                                     [&name](QStringList& lines, qint32) {
                                                         if (!TemplateName::Find(lines, name))
                                                             lines << name;
                                                         return true;
                                                     },
                                                     true));
    }
    if (const auto failed = group.Commit())
        copier_.Fail(*failed);
}

QByteArray TemplatesImport::OwnId(const QString& name, const QByteArray& head) const {
    Platform::IniDocument document(Platform::Ansi::Decode(head));
    const QString id = TemplateId::Of(document);
    const QString file = SafeName::FilePath(path_, Head, name, Suffix);
    const auto local = QFileInfo(file).isFile() ? Platform::IniFile::Load(file) : std::nullopt;
    const QString localId = local ? TemplateId::Of(*local) : QString();
    // The template it replaces keeps its id, so its run goes on; one that comes in new takes a
    // new id when another template here carries its own.
    QString wanted = localId;
    if (localId.isEmpty() && !id.isEmpty())
        wanted = TemplateId::Holders(path_, id).isEmpty() ? id : TemplateId::New();
    if (wanted == id || wanted.isEmpty())
        return head;
    TemplateId::Set(document, wanted);
    return Platform::Ansi::Encode(document.ToText());
}

void TemplatesImport::LearnSpellings() {
    const QString list = TemplateName::ListFile(path_);
    for (const QString& line : Fundal::LineFile::Split(Fundal::TxtFile().AutoRead(list)))
        Spelling(line);
    for (const QString& fileName : FileNames(path_)) {
        const auto file = TemplateFileOf(fileName);
        if (file && file->prefix == Head)
            Spelling(file->name);
    }
}

QString TemplatesImport::Spelling(const QString& name) {
    const QString key = TemplateName::Key(name);
    if (const auto known = spellings_.constFind(key); known != spellings_.constEnd())
        return *known;
    spellings_.insert(key, name);
    return name;
}

QStringList TemplatesImport::ImportedNames(const QString& sourceList) {
    QByteArray bytes;
    if (!copier_.ReadFile(sourceList, bytes, TreeCopier::Kind::Record))
        return {};
    const auto text = Fundal::LineFile::Decode(sourceList, bytes);
    if (!text) {
        copier_.Fail(sourceList);
        return {};
    }
    return Fundal::LineFile::Split(*text);
}

void TemplatesImport::MergeList(const QStringList& imported) {
    QStringList names;
    for (const QString& name : imported)
        names << Spelling(name);
    names << NamesWithFiles();
    const QString list = TemplateName::ListFile(path_);
    // Read and written under the folder's lock, in one replacement: a template saved meanwhile
    // keeps its line, and a reader sees the old list or the new one.
    const bool merged = Fundal::LineFile::Edit(
        list,
        [&](QStringList& lines, qint32) {
            for (const QString& name : std::as_const(names))
                if (HasFiles(name) && !TemplateName::Find(lines, name))
                    lines << name;
            return true;
        },
        true);
    if (!merged)
        copier_.Fail(list);
}

bool TemplatesImport::HasFiles(const QString& name) const {
    for (const QLatin1StringView prefix : {Head, Schedule}) {
        const QString file = SafeName::FilePath(path_, prefix, name, Suffix);
        if (!file.isEmpty() && QFileInfo(file).isFile())
            return true;
    }
    return false;
}

QStringList TemplatesImport::NamesWithFiles() const {
    QStringList names;
    for (const QString& fileName : FileNames(path_)) {
        const auto file = TemplateFileOf(fileName);
        if (file && file->prefix != Content)
            names << file->name;
    }
    return names;
}

} // namespace Mailcore
