/*
 * Reads keyed message texts from an INI-style tips.dll in a folder that can be set, which defaults
 * to the program's folder.
 */
#include "mailcore/data/Tips.h"

#include "foundation/APIFuns.h"

#include <QCoreApplication>

namespace Mailcore {

namespace {

QString& folderOverride() {
    static QString folder;
    return folder;
}

} // namespace

QString Tips::GetTip(const QString& Key) {
    return Fundal::APIFuns().ReadIni(Folder() + QStringLiteral("/tips.dll"),
                                     QStringLiteral("Message & Text"), Key);
}

QString Tips::Folder() {
    // Setting an empty folder falls back to the program's folder again.
    return folderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : folderOverride();
}

void Tips::Folder(const QString& folder) {
    folderOverride() = folder;
}

} // namespace Mailcore
