/*
 * Tests the loaders that read the data folder's record files and the shared Options and hand them
 * to the appliers. SetUp makes the data folders and resets the shared Options; the fixture's paths
 * and options refer to those shared objects. Each test writes records as CR LF lines, sets
 * defaults in options and then checks the filled widgets.
 */
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/services/MacroStore.h"
#include "mailcore/widgets/CharsetListApplier.h"
#include "mailcore/widgets/ListApplier.h"
#include "mailcore/widgets/MacroMenu.h"
#include "mailcore/widgets/RecordListLoader.h"
#include "mailcore/widgets/SignatureListApplier.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Mailcore;

namespace {

// Overwrites the file with UTF-8 lines ending in CR LF, the record form the loaders read.
void WriteLines(const QString& file, const QStringList& lines) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString& line : lines)
        f.write(line.toUtf8() + "\r\n");
}

QString Account(const QString& address) {
    return QStringList{"smtp.example.org", "25", "N", "N", "", "", "", address, "", "", "/SAEND"}
        .join(u'\t');
}

class ListLoadersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(DataFolders::InitDataFolders());
        // Resets the shared options so defaults set by one test do not carry over to the next.
        Options::Shared() = Options();
    }
    const DataPaths& paths = DataFolders::Paths();
    Options& options = Options::Shared();
};

// The lists show the data folder's records, with the loaded defaults in bold.
TEST_F(ListLoadersTest, RecordListsComeFromTheDataFolderAndTheLoadedDefaults) {
    const QString a = Account("a@example.org");
    const QString b = Account("b@example.org");
    const QString proxy = "Socks5\tproxy.example.org\t1080\tN\t\t\t/PSEND";
    WriteLines(paths.psSMTPFile, {a, b});
    WriteLines(paths.psProxyFile, {proxy});
    WriteLines(paths.psSendersFile, {"Ann\tann@example.org\t", "Bob\tbob@example.org\tboss"});
    // The default account is held as its whole record line. Matching it makes row 1 bold and
    // selects its address in the box.
    options.psSMTPOpt[0] = b;
    // The default proxy sits in the second slot of psProxyOpt.
    options.psProxyOpt[1] = proxy;
    options.pDefaultSender->DispName("Bob");
    options.pDefaultSender->EmailAddr("bob@example.org");

    QTreeWidget accounts, proxies, senders;
    QComboBox accountBox, sender, reply;
    sender.setEditable(true);
    reply.setEditable(true);
    RecordListLoader::LoadSMTPAccountList(&accounts, &accountBox);
    ASSERT_EQ(accounts.topLevelItemCount(), 2);
    EXPECT_EQ(ListApplier::Tag(accounts.topLevelItem(1)), b);
    EXPECT_TRUE(accounts.topLevelItem(1)->font(0).bold());
    EXPECT_EQ(accountBox.currentText(), "b@example.org");
    RecordListLoader::LoadProxyList(&proxies);
    ASSERT_EQ(proxies.topLevelItemCount(), 1);
    EXPECT_TRUE(proxies.topLevelItem(0)->font(0).bold());

    // With 2 the loader fills nothing.
    RecordListLoader::LoadSenderList(2, &senders, &sender, &reply);
    EXPECT_EQ(senders.topLevelItemCount(), 0);
    EXPECT_EQ(sender.count(), 0);
    // With 1 the tree is filled and Bob's row is marked, but the sender box stays empty.
    RecordListLoader::LoadSenderList(1, &senders, &sender, &reply);
    ASSERT_EQ(senders.topLevelItemCount(), 2);
    EXPECT_TRUE(senders.topLevelItem(1)->font(0).bold());
    EXPECT_EQ(sender.count(), 0) << "the options list only";
    sender.setEditText("Typed <typed@example.org>");
    // With 0 the reply box gets "Name <address>" entries, and the text typed into the sender box
    // stays.
    RecordListLoader::LoadSenderList(0, &senders, &sender, &reply);
    EXPECT_EQ(reply.count(), 2);
    EXPECT_EQ(reply.itemText(0), "Ann <ann@example.org>");
    EXPECT_EQ(sender.currentText(), "Typed <typed@example.org>");
}

TEST_F(ListLoadersTest, MenusComeFromTheDataFolderAndTheLoadedOptions) {
    WriteLines(paths.psSignsFile, {"Home\t", "Work\t"});
    // The default signature is named in the first slot of psSignOpt.
    options.psSignOpt[0] = "Work";
    QTreeWidget signatures;
    QMenu signMenu;
    QAction* signPlaceholder = signMenu.addAction("-");
    const QList<QAction*> signEntries =
        SignatureListApplier::LoadSignatureList(&signatures, &signMenu, signPlaceholder, {});
    ASSERT_EQ(signEntries.size(), 2);
    EXPECT_EQ(signEntries[1]->text(), "Work (default)");
    EXPECT_TRUE(signatures.topLevelItem(1)->font(0).bold());

    QMenu macroMenu;
    QAction* macroPlaceholder = macroMenu.addAction("-");
    // After loading, the macros file holds as many CR LF line ends as MacroStore::DefaultLines has
    // lines.
    const QList<QAction*> macros = MacroMenu::LoadMacroMenu(&macroMenu, macroPlaceholder);
    EXPECT_EQ(macros.size(), 10);
    EXPECT_EQ(macros.first()->text(), "{First Name of The Recipient}");
    QFile file(paths.psMacrosFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("\r\n"), MacroStore::DefaultLines().size());

    // The fourth slot of psOtherOpt is the charset option matched against the list's names.
    options.psOtherOpt[3] = "utf-8";
    QComboBox visible, hidden;
    QMenu encodings;
    QAction* encodingPlaceholder = encodings.addAction("-");
    CharsetListApplier::LoadCharsetList(&visible, &hidden, &encodings, encodingPlaceholder);
    EXPECT_EQ(visible.currentText(), "Unicode (UTF-8)");
    EXPECT_TRUE(hidden.currentText().startsWith("utf-8 | "));
}

} // namespace
