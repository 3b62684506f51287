#pragma once

#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Tips.h"
#include "mailcore/services/MacroStore.h"

#include <QFile>
#include <QStringList>

// The data folder of the merge benchmarks: a fresh user's, with one account that logs on
// (user "user", password "secret") to a server on loopback, and the default macros.
namespace Bench {

inline bool WriteFile(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.flush();
}

inline bool MakeMergeFolder(const QString& port) {
    Mailcore::Tips::Folder(QStringLiteral(CORVIMO_TEST_SUPPORT_DIR "/../../lang"));
    if (!Mailcore::DataFolders::InitDataFolders())
        return false;
    const Mailcore::DataPaths& paths = Mailcore::DataFolders::Paths();
    return WriteFile(paths.psSMTPFile,
                     QStringLiteral(
                         "127.0.0.1\t%1\tN\tY\tuser\tsecret\tMe\tme@example.org\t\t\t/SAEND\r\n")
                         .arg(port)) &&
           WriteFile(paths.psMacrosFile,
                     Mailcore::MacroStore::DefaultLines().join(QStringLiteral("\r\n")) + u"\r\n");
}

// COUNT readers, each with a name for the macros.
inline QString RecipientList(int count) {
    QStringList to;
    for (int i = 0; i < count; ++i)
        to << QStringLiteral("Reader %1 <reader%1@example.org>").arg(i);
    return to.join(QStringLiteral(", "));
}

} // namespace Bench
