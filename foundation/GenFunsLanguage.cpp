/*
 * Builds the charset list by reading the BodyCharset and Description values of every subkey of the
 * code-page key under HKEY_CLASSES_ROOT.
 */
#include "foundation/GenFuns.h"
#include "foundation/Registry.h"

#include <QStringList>

namespace Fundal {

QString GenFuns::GetCharsetList() const {
    const QString codepages = QStringLiteral("MIME\\Database\\Codepage");
    Registry registry;
    QString list;
    // EnumerateRegKeys joins subkey names with "*SK*"; skipping empty parts gives no pages for a
    // missing key.
    const QStringList pages = registry.EnumerateRegKeys(Registry::HKEY_CLASSES_ROOT, codepages)
                                  .split(QStringLiteral("*SK*"), Qt::SkipEmptyParts);
    for (const QString& page : pages) {
        const QString key = codepages + QLatin1Char('\\') + page;
        list +=
            registry.ReadRegKey(Registry::HKEY_CLASSES_ROOT, key, QStringLiteral("BodyCharset")) +
            QStringLiteral(" | ") +
            registry.ReadRegKey(Registry::HKEY_CLASSES_ROOT, key, QStringLiteral("Description")) +
            QStringLiteral(" || ");
    }
    // Drops the " || " after the last entry; with no pages the list stays empty.
    list.chop(4);
    return list;
}

} // namespace Fundal
