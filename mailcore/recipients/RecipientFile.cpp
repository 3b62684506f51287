#include "mailcore/recipients/RecipientFile.h"

namespace Mailcore {

QString RecipientFile::Extension(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot < 0 ? QString() : path.mid(dot).toLower();
}

bool RecipientFile::IsWorkbook(const QString& path) {
    const QString extension = Extension(path);
    return extension == u".xls" || extension == u".xlsx";
}

QString RecipientFile::KnownSeparator(const QString& path) {
    const QString extension = Extension(path);
    if (extension == u".txt")
        return QStringLiteral("\t");
    if (extension == u".csv")
        return QStringLiteral(",");
    return {};
}

QString RecipientFile::WrittenSeparator(const QString& path) {
    return Extension(path) == u".csv" ? QStringLiteral(",") : QStringLiteral("\t");
}

QString RecipientFile::CandidateRow(const QString& name, const QString& address) {
    if (name.trimmed().isEmpty())
        return address; // " <address>" would be no address the checks take
    return name + QStringLiteral(" <") + address + u'>';
}

} // namespace Mailcore
