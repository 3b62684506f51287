/*
 * Tests RecordLists, which reads tab-separated account, proxy and sender files into list rows and
 * combo box entries. Each row holds its columns, its source line as Tag, and a Bold flag marking
 * the default. Each test writes a temporary file and checks the rows or entries.
 */
#include "mailcore/services/RecordLists.h"

#include "ServicesTestFiles.h"

#include <gtest/gtest.h>

using Mailcore::ListRow;
using Mailcore::RecordLists;

namespace {

// Server is at field 0, port at 1 and address at 7.
QString Account(const QString& server, const QString& address) {
    return QStringList{server, "25", "N", "N", "", "", "Desk", address, "", "", "/SAEND"}.join(
        u'\t');
}

// Host is at field 1, port at 2 and user at 4.
QString Proxy(const QString& host, const QString& user) {
    return QStringList{"Socks5", host, "1080", "Y", user, "pw", "/PSEND"}.join(u'\t');
}

QList<bool> Bold(const QList<ListRow>& rows) {
    QList<bool> bold;
    for (const ListRow& row : rows)
        bold << row.Bold;
    return bold;
}

class RecordListsTest : public ::testing::Test {
protected:
    ServicesTestFiles files;
    QString file = files.Path("records.dll");
};

TEST_F(RecordListsTest, AccountRowsCarryTheirLineAndOnlyTheFirstDefaultIsBold) {
    const QString a = Account("smtp.example.org", "a@example.org");
    const QString shortLine = QStringLiteral("short.example.org\t587");
    ServicesTestFiles::WriteLines(file, {a, a, shortLine, Account("other.org", "b@example.org")});
    // The default is passed upper-cased, so matching ignores case, and only the first of the two
    // equal lines is bold.
    const QList<ListRow> rows = RecordLists::AccountRows(file, a.toUpper());
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].Columns, (QStringList{"smtp.example.org", "25", "a@example.org"}));
    EXPECT_EQ(rows[0].Tag, a);
    // A line too short to hold an address still gives a row, with that column empty, but
    // AccountEntries skips it.
    EXPECT_EQ(rows[2].Columns, (QStringList{"short.example.org", "587", ""}));
    EXPECT_EQ(Bold(rows), (QList<bool>{true, false, false, false}));
    EXPECT_EQ(RecordLists::AccountEntries(file),
              (QStringList{"a@example.org", "a@example.org", "b@example.org"}));
    EXPECT_EQ(Bold(RecordLists::AccountRows(file, {})), (QList<bool>{false, false, false, false}));
}

TEST_F(RecordListsTest, AccountBoxKeepsItsAddressOrFallsBackToTheDefault) {
    const QStringList entries{"a@example.org", "b@example.org"};
    const QString defaultB = Account("s", "b@example.org");
    struct Case {
        const char* name;
        QString shown, defaultAccount, expected;
    };
    // The box keeps its address when that is among the entries, or else shows the default
    // account's address if it is listed, or else nothing. With no default account, even a listed
    // address is cleared.
    const Case cases[] = {
        {"no default empties the box", "a@example.org", "", ""},
        {"empty box shows the default", "", defaultB, "b@example.org"},
        {"shown address stays", "a@example.org", defaultB, "a@example.org"},
        {"gone address gives the default", "gone@example.org", defaultB, "b@example.org"},
        {"default not listed", "", Account("s", "c@example.org"), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordLists::AccountBoxText(entries, c.shown, c.defaultAccount), c.expected)
            << c.name;
}

TEST_F(RecordListsTest, ProxyRowsSkipLinesWithoutHost) {
    const QString p1 = Proxy("proxy1.org", "u1");
    const QString p2 = Proxy("proxy2.org", "u2");
    // The empty line and the host-less Socks5 line give no rows, and p2 is passed as the exact
    // default, so its row is bold.
    ServicesTestFiles::WriteLines(file, {p1, "", "Socks5", p2});
    const QList<ListRow> rows = RecordLists::ProxyRows(file, p2);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Tag, p1);
    EXPECT_EQ(rows[0].Columns, (QStringList{"proxy1.org", "1080", "u1"}));
    EXPECT_EQ(Bold(rows), (QList<bool>{false, true}));
}

TEST_F(RecordListsTest, SendersAreListedAndMatchedByTheirNamesWithCase) {
    ServicesTestFiles::WriteLines(
        file, {"Ann Bee\tann@example.org\tboss", "  \tsolo@example.org\t", "Cy\tcy@example.org\t"});
    // A blank name lists the bare address.
    EXPECT_EQ(
        RecordLists::SenderEntries(file),
        (QStringList{"Ann Bee <ann@example.org>", "solo@example.org", "Cy <cy@example.org>"}));
    const QList<ListRow> rows = RecordLists::SenderRows(file, "Cy", "cy@example.org");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].Columns, (QStringList{"  ", "solo@example.org", ""}));
    // The blank-named sender keeps its spaces as a column and has an empty Tag.
    EXPECT_TRUE(rows[1].Tag.isEmpty());
    EXPECT_EQ(Bold(rows), (QList<bool>{false, false, true}));
    // Names match with case, so ann bee marks nothing bold.
    EXPECT_EQ(Bold(RecordLists::SenderRows(file, "ann bee", "ann@example.org")),
              (QList<bool>{false, false, false}));
}

TEST_F(RecordListsTest, MissingFileGivesNothing) {
    // A file that was never written gives no rows or entries.
    EXPECT_TRUE(RecordLists::AccountRows(file, "x").isEmpty());
    EXPECT_TRUE(RecordLists::SenderEntries(file).isEmpty());
    EXPECT_TRUE(RecordLists::ProxyRows(file, "x").isEmpty());
}

} // namespace
