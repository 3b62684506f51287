/*
 * Drives Registry against the file store it persists to, and checks reads, writes, listings,
 * deletes, exports and imports. SetUp deletes the store file, so every test starts from an empty
 * registry; the one fixture member is used for every call. Reads give back values by their type's
 * rules. Listings join names with the *SK*, *NDS* and *IS* markers. A write that fails leaves the
 * store and any export byte for byte as they were. The code-page tree under HKEY_CLASSES_ROOT is
 * built in and cannot be changed.
 */
#include "foundation/Registry.h"
#include "platform/registry/RegistryStore.h"

#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using Fundal::Registry;

namespace {

const QString kKey = QStringLiteral("Software\\Zelo\\RegistryTest");

class RegistryTest : public testing::Test {
protected:
    // All roots share this one store file, so removing it clears every root written by an earlier
    // test.
    void SetUp() override { QFile::remove(Platform::RegistryStore::FilePath()); }
    Registry reg;
};

// rule only labels the case in SCOPED_TRACE. written is passed to WriteRegKey under type, and read
// is what ReadRegKey must then give back.
struct ValueCase {
    const char* rule;
    Registry::KeyType type;
    QString written;
    QString read;
};

TEST_F(RegistryTest, ValuesReadBackByTheirTypeRules) {
    // Sets WinDir so the expandable case has a known result: "%WinDir%\\" becomes
    // "/opt/windows\\".
    qputenv("WinDir", "/opt/windows");
    const ValueCase cases[] = {
        {"text as written", Registry::REG_SZ, "Hello Wörld", "Hello Wörld"},
        {"text cut at a NUL", Registry::REG_SZ, QString("ab") + QChar(0) + "cd", "ab"},
        {"expandable text expands", Registry::REG_EXPAND_SZ, "%WinDir%\\", "/opt/windows\\"},
        {"unknown variable stays", Registry::REG_EXPAND_SZ, "%NoSuchVar%x", "%NoSuchVar%x"},
        {"number", Registry::REG_DWORD, "1", "1"},
        {"number is signed", Registry::REG_DWORD, "4294967295", "-1"},
        {"no number writes 0", Registry::REG_DWORD, "twelve", "0"},
        {"number out of range writes 0", Registry::REG_DWORD, "4294967296", "0"},
        {"one byte", Registry::REG_BINARY, "200", "200"},
        {"byte out of range writes 0", Registry::REG_BINARY, "256", "0"},
    };
    // Every case writes the same value V, so each read sees only its own case's write. For
    // example, "4294967295" (2^32 - 1) reads back as a signed 32-bit number, -1, while
    // "4294967296" does not fit in 32 bits and is stored as 0.
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.rule);
        ASSERT_TRUE(reg.WriteRegKey(c.type, Registry::HKEY_CURRENT_USER, kKey, "V", c.written));
        EXPECT_EQ(reg.ReadRegKey(Registry::HKEY_CURRENT_USER, kKey, "V", "none"), c.read);
    }
}

TEST_F(RegistryTest, MissingKeysAndValuesGiveTheirEmptyResults) {
    // On a key never written, each call gives its empty result: the caller's default, an empty
    // list, zero items, or false.
    EXPECT_EQ(reg.ReadRegKey(Registry::HKEY_CURRENT_USER, kKey, "V", "none"), "none");
    EXPECT_EQ(reg.EnumerateRegKeys(Registry::HKEY_CURRENT_USER, kKey), "");
    EXPECT_EQ(reg.EnumerateRegKeyValues(Registry::HKEY_CURRENT_USER, kKey), "");
    EXPECT_EQ(reg.GetRegKeyItems(Registry::HKEY_CURRENT_USER, kKey), 0);
    EXPECT_FALSE(reg.DeleteRegKeyValue(Registry::HKEY_CURRENT_USER, kKey, "V"));
    EXPECT_FALSE(reg.ExportRegKey(Registry::HKEY_CURRENT_USER, kKey, "/tmp/never-written"));
    EXPECT_FALSE(QFile::exists("/tmp/never-written"));

    // Writing the default value (empty name) creates the key. After that, a missing value under an
    // existing key reads as "" instead of the caller's default, and the key counts one item.
    ASSERT_TRUE(reg.WriteRegKey(Registry::REG_SZ, Registry::HKEY_CURRENT_USER, kKey, "", "d"));
    EXPECT_EQ(reg.ReadRegKey(Registry::HKEY_CURRENT_USER, kKey, "Other", "none"), "");
    EXPECT_EQ(reg.GetRegKeyItems(Registry::HKEY_CURRENT_USER, kKey), 1);
    // Casts to KeyType(7) and KeyRoot(1) are expected to make the write fail.
    EXPECT_FALSE(
        reg.WriteRegKey(Registry::KeyType(7), Registry::HKEY_CURRENT_USER, kKey, "V", "1"));
    EXPECT_FALSE(reg.WriteRegKey(Registry::REG_SZ, Registry::KeyRoot(1), kKey, "V", "1"));
}

TEST_F(RegistryTest, ListsKeepTheirOrderAndSeparators) {
    // Subkey names match without regard to case, so ALPHA adds no fourth key and the first
    // spelling, Alpha, is kept. The listing gives Alpha, beta, gamma joined by *SK*.
    for (const char* sub : {"beta", "Alpha", "gamma", "ALPHA"})
        reg.WriteRegKey(Registry::REG_SZ, Registry::HKEY_CURRENT_USER, kKey + "\\" + sub, "", "");
    EXPECT_EQ(reg.EnumerateRegKeys(Registry::HKEY_CURRENT_USER, kKey), "Alpha*SK*beta*SK*gamma");

    // Writing ZETA after zeta changes the data of the existing value to Z but keeps the name zeta.
    // Values are listed in the order they were first written, not sorted.
    reg.WriteRegKey(Registry::REG_SZ, Registry::HKEY_CURRENT_USER, kKey, "zeta", "z");
    reg.WriteRegKey(Registry::REG_DWORD, Registry::HKEY_CURRENT_USER, kKey, "Alpha", "7");
    reg.WriteRegKey(Registry::REG_SZ, Registry::HKEY_CURRENT_USER, kKey, "ZETA", "Z");
    // Each value is name*NDS*data, and values are joined by *IS*.
    EXPECT_EQ(reg.EnumerateRegKeyValues(Registry::HKEY_CURRENT_USER, kKey),
              "zeta*NDS*Z*IS*Alpha*NDS*7");
    EXPECT_EQ(reg.EnumerateRegKeyItemNames(Registry::HKEY_CURRENT_USER, kKey), "zeta*IS*Alpha");
    // Both the key path and the value name match without regard to case.
    EXPECT_EQ(reg.ReadRegKey(Registry::HKEY_CURRENT_USER, kKey.toUpper(), "alpha"), "7");
}

TEST_F(RegistryTest, DeletesValuesAndWholeSubtrees) {
    reg.WriteRegKey(Registry::REG_SZ, Registry::HKEY_CURRENT_USER, kKey + "\\a\\b\\c", "v", "1");
    reg.WriteRegKey(Registry::REG_SZ, Registry::HKEY_CURRENT_USER, kKey + "\\a\\d", "v", "1");
    reg.WriteRegKey(Registry::REG_SZ, Registry::HKEY_CURRENT_USER, kKey + "\\keep", "v", "1");

    // The keep key now holds v and a default value d, so one delete leaves exactly one item.
    reg.WriteRegKey(Registry::REG_SZ, Registry::HKEY_CURRENT_USER, kKey + "\\keep", "", "d");
    // "V" deletes the value written as "v", because value names match without regard to case.
    EXPECT_TRUE(reg.DeleteRegKeyValue(Registry::HKEY_CURRENT_USER, kKey + "\\keep", "V"));
    EXPECT_EQ(reg.GetRegKeyItems(Registry::HKEY_CURRENT_USER, kKey + "\\keep"), 1);
    // An empty name is the key's default value.
    EXPECT_TRUE(reg.DeleteRegKeyValue(Registry::HKEY_CURRENT_USER, kKey + "\\keep"));
    EXPECT_EQ(reg.GetRegKeyItems(Registry::HKEY_CURRENT_USER, kKey + "\\keep"), 0);

    // Deleting a removes the whole subtree, including a\b, a\b\c and a\d. Only the sibling keep is
    // left.
    reg.DeleteRegKey(Registry::HKEY_CURRENT_USER, kKey + "\\a");
    EXPECT_EQ(reg.EnumerateRegKeys(Registry::HKEY_CURRENT_USER, kKey), "keep");
    EXPECT_EQ(reg.ReadRegKey(Registry::HKEY_CURRENT_USER, kKey + "\\a\\b\\c", "v", "none"), "none");
}

TEST_F(RegistryTest, PersistsInTheConfigFolderAndNeverOverwritesAnUnreadableStore) {
    const QString path = Platform::RegistryStore::FilePath();
    // The store lives under XDG_CONFIG_HOME in Zelo/Korb/. The first write creates the file.
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Zelo/Korb/"));
    ASSERT_TRUE(reg.WriteRegKey(Registry::REG_SZ, Registry::HKEY_LOCAL_MACHINE, kKey, "v", "1"));
    EXPECT_TRUE(QFile::exists(path));

    // Overwrites the store with text that does not parse. The next write must fail and leave those
    // bytes untouched rather than start an empty store over them.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not a store");
    file.close();
    EXPECT_FALSE(reg.WriteRegKey(Registry::REG_SZ, Registry::HKEY_LOCAL_MACHINE, kKey, "v", "2"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "{ not a store");
}

// Takes byte copies of the store and of an export, then tries writes and an export while
// FileSizeLimit(64) is in scope. Both files must match their copies afterwards.
TEST_F(RegistryTest, FailedWritesLeaveTheStoreAndTheExportAsTheyWere) {
    QTemporaryDir dir;
    const QString exported = dir.filePath("key.reg");
    ASSERT_TRUE(reg.WriteRegKey(Registry::REG_SZ, Registry::HKEY_CURRENT_USER, kKey, "v", "old"));
    ASSERT_TRUE(reg.ExportRegKey(Registry::HKEY_CURRENT_USER, kKey, exported));
    const auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray store = bytes(Platform::RegistryStore::FilePath());
    const QByteArray key = bytes(exported);
    const QString large(20000, u'x');
    {
        FileSizeLimit limit(64);
        EXPECT_FALSE(
            reg.WriteRegKey(Registry::REG_SZ, Registry::HKEY_CURRENT_USER, kKey, "v", large));
        // The small write of w fails too while the limit is in scope. Afterwards v still reads
        // old.
        EXPECT_FALSE(
            reg.WriteRegKey(Registry::REG_SZ, Registry::HKEY_CURRENT_USER, kKey, "w", "new"));
        EXPECT_FALSE(reg.ExportRegKey(Registry::HKEY_CURRENT_USER, kKey, exported));
    }
    EXPECT_EQ(bytes(Platform::RegistryStore::FilePath()), store);
    EXPECT_EQ(bytes(exported), key);
    EXPECT_EQ(reg.ReadRegKey(Registry::HKEY_CURRENT_USER, kKey, "v"), "old");
}

// Code page 65001 is listed and reads BodyCharset utf-8. Writes to an existing page or a new page
// fail, a delete leaves the page in place, and an import under MIME is refused.
TEST_F(RegistryTest, CodePagesAreBuiltInAndReadOnly) {
    const QString codepage = "MIME\\Database\\Codepage";
    const QStringList pages =
        reg.EnumerateRegKeys(Registry::HKEY_CLASSES_ROOT, codepage).split("*SK*");
    EXPECT_TRUE(pages.contains("65001"));
    EXPECT_EQ(reg.ReadRegKey(Registry::HKEY_CLASSES_ROOT, codepage + "\\65001", "BodyCharset"),
              "utf-8");
    EXPECT_FALSE(reg.WriteRegKey(Registry::REG_SZ, Registry::HKEY_CLASSES_ROOT,
                                 codepage + "\\65001", "BodyCharset", "x"));
    EXPECT_FALSE(reg.WriteRegKey(Registry::REG_SZ, Registry::HKEY_CLASSES_ROOT,
                                 codepage + "\\99999", "BodyCharset", "x"));
    reg.DeleteRegKey(Registry::HKEY_CLASSES_ROOT, codepage + "\\65001");
    EXPECT_EQ(reg.ReadRegKey(Registry::HKEY_CLASSES_ROOT, codepage + "\\65001", "BodyCharset"),
              "utf-8");
    EXPECT_FALSE(reg.ImportRegKey(Registry::HKEY_CLASSES_ROOT, "MIME", "/dev/null"));
}

TEST_F(RegistryTest, ExportAndImportRoundTripASubtree) {
    QTemporaryDir dir;
    const QString file = dir.filePath("key.reg");
    reg.WriteRegKey(Registry::REG_SZ, Registry::HKEY_CURRENT_USER, kKey, "Name", "Zelo");
    reg.WriteRegKey(Registry::REG_DWORD, Registry::HKEY_CURRENT_USER, kKey + "\\Sub\\Deep", "n",
                    "42");
    reg.WriteRegKey(Registry::REG_EXPAND_SZ, Registry::HKEY_CURRENT_USER, kKey + "\\Sub", "e",
                    "%HOME%");
    ASSERT_TRUE(reg.ExportRegKey(Registry::HKEY_CURRENT_USER, kKey, file));

    reg.DeleteRegKey(Registry::HKEY_CURRENT_USER, kKey);
    // The key was just deleted, so importing into it fails. The target key must exist before an
    // import.
    EXPECT_FALSE(reg.ImportRegKey(Registry::HKEY_CURRENT_USER, kKey, file));
    reg.WriteRegKey(Registry::REG_SZ, Registry::HKEY_CURRENT_USER, kKey, "Stale", "x");
    reg.WriteRegKey(Registry::REG_SZ, Registry::HKEY_CURRENT_USER, kKey + "\\Other", "", "");
    // The import replaces the subtree: the Stale value and the Other subkey written just before
    // are gone, and only the exported content is left.
    ASSERT_TRUE(reg.ImportRegKey(Registry::HKEY_CURRENT_USER, kKey, file));

    EXPECT_EQ(reg.EnumerateRegKeyValues(Registry::HKEY_CURRENT_USER, kKey), "Name*NDS*Zelo");
    EXPECT_EQ(reg.EnumerateRegKeys(Registry::HKEY_CURRENT_USER, kKey), "Sub");
    EXPECT_EQ(reg.ReadRegKey(Registry::HKEY_CURRENT_USER, kKey + "\\Sub\\Deep", "n"), "42");
    // The REG_EXPAND_SZ value still expands %HOME% after the round trip through the file.
    EXPECT_EQ(reg.ReadRegKey(Registry::HKEY_CURRENT_USER, kKey + "\\Sub", "e"),
              qEnvironmentVariable("HOME"));

    // The same file restores under another key, and a file of another format is refused.
    ASSERT_TRUE(reg.WriteRegKey(Registry::REG_SZ, Registry::HKEY_USERS, "Copy", "", ""));
    // An export can be imported under a different root and key. A file that is not in the export
    // format, such as /etc/hostname, is refused.
    EXPECT_TRUE(reg.ImportRegKey(Registry::HKEY_USERS, "Copy", file));
    EXPECT_EQ(reg.ReadRegKey(Registry::HKEY_USERS, "Copy\\Sub\\Deep", "n"), "42");
    EXPECT_FALSE(reg.ImportRegKey(Registry::HKEY_USERS, "Copy", "/etc/hostname"));
}

} // namespace
