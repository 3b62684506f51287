/*
 * Strips a trailing bracketed foundry from font database names and drops repeats.
 */
#include "app/FontFamilies.h"

#include <QFontDatabase>
#include <QRegularExpression>
#include <QSet>

namespace Tavrel {

QString FontFamilies::Family(const QString& name) {
    // Only a bracketed group at the very end, with its surrounding spaces, is removed.
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]\\s*$"));
    return QString(name).remove(foundry).trimmed();
}

QStringList FontFamilies::Of(const QStringList& names) {
    QStringList families;
    QSet<QString> seen;
    for (const QString& name : names) {
        const QString family = Family(name);
        // Case-folded comparison: "Arial" and "arial" keep whichever came first.
        if (family.isEmpty() || seen.contains(family.toCaseFolded()))
            continue;
        seen.insert(family.toCaseFolded());
        families << family;
    }
    return families;
}

QStringList FontFamilies::Installed() {
    return Of(QFontDatabase::families());
}

} // namespace Tavrel
