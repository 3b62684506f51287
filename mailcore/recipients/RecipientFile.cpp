/*
 * Tells a recipient file's kind and separator from its extension, and turns a name into the forms
 * that a text file, a ".csv" or a recipient box needs.
 */
#include "mailcore/recipients/RecipientFile.h"

#include "mailcore/recipients/RecipientEntry.h"

namespace Mailcore {

QString RecipientFile::Extension(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    // The dot is searched in the whole path, so a dot in a folder name counts when the file name
    // has none.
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

QString RecipientFile::WrittenName(const QString& name) {
    if (!name.startsWith(u'"'))
        return name;
    return u'"' + QString(name).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

bool RecipientFile::CsvGuarded(const QString& name) {
    qsizetype at = 0;
    while (at < name.size() && name.at(at) == u'\'')
        ++at;
    // Apostrophes are skipped first, so "'=1" is guarded too and keeps its own "'" after
    // CsvNameRead strips the added one.
    return at < name.size() && QStringView(u"=+-@").contains(name.at(at));
}

QString RecipientFile::CsvNameRead(const QString& name) {
    return name.startsWith(u'\'') && CsvGuarded(name) ? name.mid(1) : name;
}

QString RecipientFile::OneLineName(const QString& name) {
    QString line;
    line.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (c == u'\r' && i + 1 < name.size() && name.at(i + 1) == u'\n')
            continue; // the LF that follows stands for the pair
        // Each code below 0x20 and DEL becomes one space: "A\r\nB" gives "A B", but "A\n\nB" gives
        // "A  B".
        line += c < 0x20 || c == 0x7F ? QChar(u' ') : QChar(c);
    }
    return line;
}

QString RecipientFile::BoxName(const QString& name) {
    // A name stays bare only when Unquoted returns it unchanged, that is, when it is not wholly in
    // quotes.
    if (!name.contains(u',') && !name.contains(u'<') && RecipientEntry::Unquoted(name) == name)
        return name;
    QString quoted = name;
    // Backslashes are doubled before quotes are escaped, so the backslashes added for quotes are
    // not doubled again.
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + quoted + u'"';
}

} // namespace Mailcore
