#include "app/editor/TextFromFile.h"

#include "foundation/TxtFile.h"

#include <QFile>

namespace Tavrel {

QStringList TextFromFile::Filters(bool richBody) {
    QStringList filters{QStringLiteral("Text Files (*.txt)")};
    if (richBody)
        filters << QStringLiteral("HTML Files (*.htm *.html)");
    filters << QStringLiteral("All Files (*)");
    return filters;
}

std::optional<QString> TextFromFile::Read(const QString& path) {
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        return std::nullopt;
    probe.close();
    return Fundal::TxtFile().AutoRead(path);
}

} // namespace Tavrel
