#include "mailcore/data/InputPrompts.h"
#include "mailcore/recipients/RecipientEntry.h"

#include "foundation/TxtFile.h"
#include "mailcore/ErrorPolicy.h"
#include "mailcore/schedule/LineFile.h"
#include "mailcore/sending/SpaceTrim.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FolderLock.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace Mailcore {

InputPrompts::InputPrompts(QString promptsFile) : file_(std::move(promptsFile)) {}

QString InputPrompts::OneLine(QString value) {
    static const QRegularExpression breaks(QStringLiteral("[\\t\\r\\n]"));
    return value.replace(breaks, QStringLiteral(" "));
}

QStringList InputPrompts::ReadPrompts() const {
    const std::optional<QStringList> lines = LineFile::Read(file_);
    ErrorPolicy::Check(lines || !QFileInfo::exists(file_), u"read "_qs + file_);
    QStringList prompts;
    for (const QString& line : lines.value_or(QStringList()))
        if (!SpaceTrim::IsBlank(line))
            prompts << line;
    return prompts;
}

bool InputPrompts::SavePrompts(const QStringList& boxTexts) const {
    // Read and appended under one lock: two saves at once (a send's and File > Save) would
    // otherwise both add the entries neither had seen.
    const Platform::FolderLock lock(Platform::AtomicFile::LockedFolder(file_));
    if (!lock.IsHeld())
        return false;
    // A file that is there but cannot be read is not taken as empty: it would gain every entry.
    const std::optional<QStringList> lines = LineFile::Read(file_);
    if (!ErrorPolicy::Check(lines || !QFileInfo::exists(file_), u"read "_qs + file_))
        return false;
    const QStringList stored = lines.value_or(QStringList());
    QSet<QString> held(stored.cbegin(), stored.cend());
    QStringList added;
    for (const QString& box : boxTexts) {
        RecipientEntry::Entries(box, [&](QStringView piece) {
            const QString entry = SpaceTrim::Trim(OneLine(piece.toString()));
            if (!entry.isEmpty() && !held.contains(entry)) {
                added << entry;
                held.insert(entry);
            }
            return true;
        });
    }
    // One append, and with it one sync, however many entries are new.
    return added.isEmpty() ||
           ErrorPolicy::Check(Fundal::TxtFile().AppendLine(file_, added.join(u"\r\n")),
                              u"append to "_qs + file_);
}

} // namespace Mailcore
