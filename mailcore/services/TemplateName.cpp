/*
 * Maps a template name to the spelling that names its files. Key trims the name and folds its case
 * for comparison, Find and Listed look it up among the lines of templates.dll, and Resolve falls
 * back to an existing head file before returning the name unchanged.
 */
#include "mailcore/services/TemplateName.h"

#include "foundation/LineFile.h"
#include "foundation/TxtFile.h"
#include "mailcore/sending/SpaceTrim.h"

#include <QDir>
#include <QRegularExpression>

namespace Mailcore {

namespace {

const QString HeadPrefix = QStringLiteral("head_");
const QString Dll = QStringLiteral(".dll");

} // namespace

QString TemplateName::WithoutReserved(const QString& name) {
    static const QRegularExpression reserved(QStringLiteral("[\\\\/:*?\"<>|]"));
    QString clean = name;
    // The removal works on the copy: "Q1: report?" becomes "Q1 report".
    return clean.remove(reserved);
}

QString TemplateName::ListFile(const QString& templatesPath) {
    return templatesPath + QStringLiteral("/templates.dll");
}

QString TemplateName::Key(const QString& name) {
    return SpaceTrim::Trim(name).toCaseFolded();
}

std::optional<QString> TemplateName::Listed(const QString& listFile, const QString& name) {
    return Find(Fundal::LineFile::Split(Fundal::TxtFile().AutoRead(listFile)), name);
}

std::optional<QString> TemplateName::Find(const QStringList& lines, const QString& name) {
    const QString key = Key(name);
    for (const QString& line : lines)
        if (Key(line) == key)
            return line;
    return std::nullopt;
}

QString TemplateName::Resolve(const QString& templatesPath, const QString& name) {
    if (const auto listed = Listed(ListFile(templatesPath), name))
        return *listed;
    const QStringList heads =
        QDir(templatesPath).entryList({HeadPrefix + u'*' + Dll}, QDir::Files | QDir::Hidden);
    for (const QString& head : heads) {
        // The 4 is the length of ".dll": "head_Offer.dll" gives "Offer".
        const QString stem = head.mid(HeadPrefix.size(), head.size() - HeadPrefix.size() - 4);
        if (stem.compare(name, Qt::CaseInsensitive) == 0)
            return stem;
    }
    return name;
}

} // namespace Mailcore
