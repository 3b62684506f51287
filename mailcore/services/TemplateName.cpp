#include "mailcore/services/TemplateName.h"

#include "foundation/LineFile.h"
#include "foundation/TxtFile.h"
#include "mailcore/sending/SpaceTrim.h"

#include <QDir>
#include <QRegularExpression>

namespace Mailcore {

namespace {

bool SameName(const QString& a, const QString& b) {
    return SpaceTrim::Trim(a).compare(SpaceTrim::Trim(b), Qt::CaseInsensitive) == 0;
}

const QString HeadPrefix = QStringLiteral("head_");
const QString Dll = QStringLiteral(".dll");

} // namespace

QString TemplateName::WithoutReserved(const QString& name) {
    static const QRegularExpression reserved(QStringLiteral("[\\\\/:*?\"<>|]"));
    QString clean = name;
    return clean.remove(reserved);
}

QString TemplateName::ListFile(const QString& templatesPath) {
    return templatesPath + QStringLiteral("/templates.dll");
}

std::optional<QString> TemplateName::Listed(const QString& listFile, const QString& name) {
    for (const QString& line : Fundal::LineFile::Split(Fundal::TxtFile().AutoRead(listFile)))
        if (SameName(line, name))
            return line;
    return std::nullopt;
}

QString TemplateName::Resolve(const QString& templatesPath, const QString& name) {
    if (const auto listed = Listed(ListFile(templatesPath), name))
        return *listed;
    const QStringList heads =
        QDir(templatesPath).entryList({HeadPrefix + u'*' + Dll}, QDir::Files | QDir::Hidden);
    for (const QString& head : heads) {
        const QString stem = head.mid(HeadPrefix.size(), head.size() - HeadPrefix.size() - 4);
        if (stem.compare(name, Qt::CaseInsensitive) == 0)
            return stem;
    }
    return name;
}

} // namespace Mailcore
