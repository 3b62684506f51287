/*
 * Tests SignatureStore on a real temporary folder. Each test starts from an empty signs.dll, calls
 * SaveSignature with one-letter modes, and then checks the list's CR LF lines, the files left in
 * the folder, and what Text and LoadSignatureList give. Each list line is a name, a tab and a
 * linked path; the path is empty when the text is kept in the folder.
 */
#include "mailcore/services/SignatureStore.h"

#include "ServicesTestFiles.h"

#include <gtest/gtest.h>

using Mailcore::SignatureStore;

namespace {

class SignatureStoreTest : public ::testing::Test {
protected:
    SignatureStoreTest() {
        QDir().mkpath(signs);
        ServicesTestFiles::WriteBytes(signsFile, {});
    }
    QStringList Lines() const { return ServicesTestFiles::ReadLines(signsFile); }
    // Arguments go mode, name, new name, content, linked path. An add passes its name as the new
    // name and leaves the name argument empty.
    bool Save(const QString& mode, const QString& name, const QString& newName = {},
              const QString& content = {}, const QString& linked = {}) const {
        return store.SaveSignature(mode, name, newName, content, linked);
    }
    QStringList FilesInSigns() const { return QDir(signs).entryList(QDir::Files, QDir::Name); }

    // Members initialize in declaration order, so files must come first: the three members after
    // it are all built from its temporary path.
    ServicesTestFiles files;
    QString signs = files.Path("signs");
    QString signsFile = signs + "/signs.dll";
    SignatureStore store{signs, signsFile};
};

TEST_F(SignatureStoreTest, AddWritesTheLineAndOnlyANonEmptyText) {
    // With no content, only the line is written. With content, the text goes to sign_<name>.dll as
    // three leading bytes followed by its UTF-8, and Text gives it back without them.
    EXPECT_TRUE(Save("A", {}, "Sig"));
    EXPECT_TRUE(Save("A", {}, "Grüße", QStringLiteral("Viele Grüße\r\nAnn")));
    EXPECT_EQ(Lines(), (QStringList{"Sig\t", QStringLiteral("Grüße\t")}));
    EXPECT_EQ(FilesInSigns(), (QStringList{"sign_Grüße.dll", "signs.dll"}));
    EXPECT_EQ(ServicesTestFiles::ReadBytes(store.ContentFile(QStringLiteral("Grüße"))),
              "\xEF\xBB\xBF" + QStringLiteral("Viele Grüße\r\nAnn").toUtf8());
    EXPECT_EQ(store.Text(QStringLiteral("Grüße")), QStringLiteral("Viele Grüße\r\nAnn"));
}

TEST_F(SignatureStoreTest, SaveMovesTheLineToTheEndAndLinkingDropsOnlyItsOwnText) {
    for (const char* name : {"Sig", "Sig2", "Sig3"})
        Save("A", {}, name, QStringLiteral("text of %1").arg(name));
    // Mode M on an existing name takes its line out and appends it, so Sig moves from first to
    // last.
    Save("M", "Sig", {}, "new text");
    EXPECT_EQ(Lines(), (QStringList{"Sig2\t", "Sig3\t", "Sig\t"}));
    EXPECT_EQ(store.Text("Sig"), "new text");
    EXPECT_EQ(store.LoadSignatureList({}).Names, (QStringList{"Sig2", "Sig3", "Sig"}));

    const QString linked = files.Path("linked.txt");
    ServicesTestFiles::WriteBytes(linked, "from my file");
    // Empty content with a linked path stores the path after the tab and removes only Sig's own
    // text file; Text then reads the linked file.
    Save("M", "Sig", {}, {}, linked);
    EXPECT_EQ(Lines().last(), "Sig\t" + linked);
    EXPECT_FALSE(QFile::exists(store.ContentFile("Sig")));
    EXPECT_TRUE(QFile::exists(store.ContentFile("Sig2")));
    EXPECT_EQ(store.Text("Sig"), "from my file");
}

TEST_F(SignatureStoreTest, RenameKeepsTheLinkOrMovesTheText) {
    Save("A", {}, "Plain", "plain text");
    Save("A", {}, "Linked", {}, "/somewhere/sig.txt");
    // These renames keep each line's place. The linked one keeps its path, and the plain one's
    // text file moves to the new name.
    Save("R", "Linked", "Link2");
    Save("R", "Plain", "Plain2");
    EXPECT_EQ(Lines(), (QStringList{"Plain2\t", "Link2\t/somewhere/sig.txt"}));
    EXPECT_EQ(FilesInSigns(), (QStringList{"sign_Plain2.dll", "signs.dll"}));
}

TEST_F(SignatureStoreTest, DeleteRemovesEveryLineOfTheName) {
    Save("A", {}, "Dup", "x");
    Save("A", {}, "Keep");
    Save("A", {}, "Dup");
    // Dup had two lines, and one delete drops both along with its text file.
    Save("D", "Dup");
    EXPECT_EQ(Lines(), (QStringList{"Keep\t"}));
    EXPECT_FALSE(QFile::exists(store.ContentFile("Dup")));
}

// "*" and "?" are ordinary characters of a name here, not a pattern over the signs folder.
TEST_F(SignatureStoreTest, WildcardNamesDeleteOnlyTheirOwnText) {
    for (const char* name : {"Keep", "*", "K??p"})
        Save("A", {}, name, QStringLiteral("text of %1").arg(name));
    Save("D", "*");
    const QString linked = files.Path("linked.txt");
    ServicesTestFiles::WriteBytes(linked, "linked");
    Save("M", "K??p", {}, {}, linked);
    EXPECT_EQ(FilesInSigns(), (QStringList{"sign_Keep.dll", "signs.dll"}));
    EXPECT_EQ(store.Text("Keep"), "text of Keep");
}

TEST_F(SignatureStoreTest, ListMarksTheDefaultByItsExactName) {
    for (const char* name : {"Home", "Work", "work"})
        Save("A", {}, name);
    // Matching is case-sensitive: "Work" marks row 1 and not "work", and "WORK" marks none,
    // leaving the captions equal to the names.
    auto data = store.LoadSignatureList("Work");
    EXPECT_EQ(data.BoldRow, 1);
    EXPECT_EQ(data.MenuCaptions, (QStringList{"Home", "Work (default)", "work"}));
    data = store.LoadSignatureList("WORK");
    EXPECT_EQ(data.BoldRow, -1);
    EXPECT_EQ(data.MenuCaptions, data.Names);
}

TEST_F(SignatureStoreTest, ClearLeavesOnlyAnEmptySignsFile) {
    Save("A", {}, "One", "x");
    // The check below lists all entries, not only files, so this sub-folder shows that folders are
    // removed too.
    QDir().mkpath(signs + "/sub");
    EXPECT_TRUE(Save("C", {}));
    EXPECT_EQ(QDir(signs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"signs.dll"});
    EXPECT_EQ(ServicesTestFiles::ReadBytes(signsFile), "");
    EXPECT_TRUE(store.LoadSignatureList({}).Names.isEmpty());
}

TEST_F(SignatureStoreTest, ClearNeverDeletesAnEmptyOrRelativeFolder) {
    // The assert makes sure the path really is relative before its refusal is checked.
    const QString relative = QDir::current().relativeFilePath(signs);
    ASSERT_FALSE(QDir::isAbsolutePath(relative));
    Save("A", {}, "One", "x");
    for (const QString& path : {QString(), relative}) {
        EXPECT_FALSE(SignatureStore(path, signsFile).SaveSignature("C", {}, {}, {}, {}));
        EXPECT_EQ(Lines(), QStringList{"One\t"});
    }
}

TEST_F(SignatureStoreTest, NamesThatWouldLeaveTheFolderAreRefused) {
    Save("A", {}, "Good", "x");
    // Each name holds a parent step, a backslash, a tab or a line break; add, save and rename all
    // refuse it.
    for (const QString& bad : {QString("../evil"), QString("a\\b"), QString(".."),
                               QString("tab\there"), QString("new\nline")}) {
        EXPECT_FALSE(Save("A", {}, bad, "payload")) << qPrintable(bad);
        EXPECT_FALSE(Save("M", bad, {}, "payload")) << qPrintable(bad);
        EXPECT_FALSE(Save("R", "Good", bad)) << qPrintable(bad);
        EXPECT_TRUE(store.ContentFile(bad).isEmpty());
    }
    EXPECT_EQ(Lines(), QStringList{"Good\t"});
    EXPECT_FALSE(QFile::exists(files.Path("evil.dll")));
    EXPECT_FALSE(QFile::exists(files.Path("sign_..")));
    // An unknown mode letter is refused too.
    EXPECT_FALSE(Save("X", "Good"));
}

} // namespace
