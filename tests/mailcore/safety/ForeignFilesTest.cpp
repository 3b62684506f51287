// Data files written by other tools (other line ends) and links the user made in the data
// folder.
#include "SafetyHome.h"

#include "mailcore/data/DataFolders.h"
#include "mailcore/services/AccountLookup.h"
#include "mailcore/services/MacroStore.h"
#include "mailcore/services/SignatureStore.h"

#include <QDir>
#include <QFile>

using namespace Mailcore;

namespace {

class ForeignFiles : public SafetyHome {
protected:
    const DataPaths& paths = DataFolders::Paths();
};

QByteArray Account(const char* server, const char* address) {
    return QByteArray(server) + "\t25\tN\tY\tuser-" + server + "\tpw\tName\t" + address +
           "\t\t\t/SAEND";
}

} // namespace

TEST_F(ForeignFiles, RecordAndMacroFilesWithOtherLineEnds) {
    QByteArray macros;
    for (const QString& line : MacroStore::DefaultLines())
        macros += line.toLatin1() + "\n";
    for (const QByteArray end : {"\n", "\r"}) {
        SCOPED_TRACE(end.toHex().toStdString());
        Write(paths.psSMTPFile, Account("one.example.org", "one@x.y") + end +
                                    Account("two.example.org", "two@x.y") + end);
        EXPECT_EQ(AccountLookup::GetSMTPAccount(paths.psSMTPFile, "two@x.y", {}),
                  QString::fromLatin1(Account("two.example.org", "two@x.y")));

        QByteArray ends = macros;
        ends.replace('\n', end);
        Write(paths.psMacrosFile, ends);
        const QStringList captions = MacroStore(paths.psMacrosFile).LoadMacroMenu();
        EXPECT_EQ(captions.size(), 10);
        EXPECT_EQ(Read(paths.psMacrosFile), ends) << "no second set of defaults";
    }
}

// Line breaks and Tabs in a linked signature's path become blanks: they cannot add records.
TEST_F(ForeignFiles, LinkedSignaturePathCannotInjectRecords) {
    const SignatureStore store(paths.psSignsPath, paths.psSignsFile);
    ASSERT_TRUE(store.SaveSignature("A", {}, "Sig", {}, "/x\r\nEvil\t/y"));
    ASSERT_TRUE(store.SaveSignature("M", "Sig", {}, {}, "/x\nEvil\r/z"));
    EXPECT_EQ(Read(paths.psSignsFile), "Sig\t/x Evil /z\r\n");
    EXPECT_EQ(store.LoadSignatureList({}).Names, QStringList{"Sig"});
}

// Clearing the signatures when the user made the signs folder a link removes the link and keeps
// the files it points to.
TEST_F(ForeignFiles, ClearingALinkedSignsFolderKeepsWhatItPointsTo) {
    const QString elsewhere = Home() + "/my-signatures";
    QDir().mkpath(elsewhere);
    Write(elsewhere + "/signs.dll", "Mine\t\r\n");
    Write(elsewhere + "/sign_Mine.dll", "my text");
    Write(elsewhere + "/letter.txt", "not a signature");
    ASSERT_TRUE(QDir(paths.psSignsPath).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere, paths.psSignsPath));

    const SignatureStore store(paths.psSignsPath, paths.psSignsFile);
    EXPECT_TRUE(store.SaveSignature("C", {}, {}, {}, {}));
    EXPECT_FALSE(QFileInfo(paths.psSignsPath).isSymLink());
    EXPECT_EQ(Read(paths.psSignsFile), "");
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files, QDir::Name),
              (QStringList{"letter.txt", "sign_Mine.dll", "signs.dll"}));
}
