/*
 * Tests MacroStore against a temporary macros file. LoadMacroMenu writes or tops up the defaults
 * and returns the captions of the lines it lists. UpdateMyMacros rewrites the four My Information
 * lines from an account line and moves them to the end. The helpers build tab-separated lines of
 * name, value, category and kind, and read back each line's name.
 */
#include "mailcore/services/MacroStore.h"

#include "ServicesTestFiles.h"

#include <gtest/gtest.h>

using Mailcore::MacroStore;

namespace {

QString Line(const QString& name, const QString& value, const QString& kind,
             const QString& category = QStringLiteral("Cat")) {
    return name + u'\t' + value + u'\t' + category + u'\t' + kind;
}

// These are the first ten default lines, whose names are the captions a default file lists.
QStringList Builtins() {
    return MacroStore::DefaultLines().mid(0, 10);
}

QStringList Names(const QStringList& lines) {
    QStringList names;
    for (const QString& line : lines)
        names << line.section(u'\t', 0, 0);
    return names;
}

class MacroStoreTest : public ::testing::Test {
protected:
    ServicesTestFiles files;
    QString file = files.Path("macros.dll");
    MacroStore store{file};
};

TEST_F(MacroStoreTest, MissingOrEmptyFileGetsTheTwentyDefaultsAndListsTheBuiltins) {
    for (bool create : {false, true}) {
        QFile::remove(file);
        if (create)
            ServicesTestFiles::WriteBytes(file, {});
        const QStringList captions = store.LoadMacroMenu();
        const QStringList lines = ServicesTestFiles::ReadLines(file);
        ASSERT_EQ(lines.size(), 20);
        EXPECT_EQ(lines[4], QStringLiteral("{Long Date}\t \tSending Date and Time\tD"));
        EXPECT_EQ(lines[19], QStringLiteral("{My Bank Account}\t \tMy Information\tU"));
        EXPECT_EQ(captions, Names(Builtins()));
        EXPECT_EQ(captions.first(), QStringLiteral("{First Name of The Recipient}"));
        EXPECT_EQ(captions.last(), QStringLiteral("{Short Date and Time}"));
    }
}

TEST_F(MacroStoreTest, TopsUpOnlyAFileOfAtMostEightCompleteLines) {
    const QStringList defaults = MacroStore::DefaultLines();
    struct Case {
        int kept;
        int expected;
    };
    // Eight lines get all twenty defaults appended, giving 28, while nine or ten are left alone;
    // in each case the original lines stay first.
    for (Case c : {Case{8, 28}, Case{9, 9}, Case{10, 10}}) {
        const QStringList before = defaults.mid(0, c.kept);
        ServicesTestFiles::WriteLines(file, before);
        store.LoadMacroMenu();
        const QStringList after = ServicesTestFiles::ReadLines(file);
        EXPECT_EQ(after.size(), c.expected) << c.kept;
        EXPECT_EQ(after.mid(0, c.kept), before) << c.kept;
    }
}

TEST_F(MacroStoreTest, ListsLinesByFieldCountAndKind) {
    ServicesTestFiles::WriteLines(
        file, Builtins() + QStringList{
                               Line("{U blank}", " ", "U"),
                               Line("{U empty}", "", "U"),
                               Line("{U word}", "hello", "U"),
                               Line("{D blank}", " ", "D"),
                               Line("{lower u}", " ", "u"),
                               Line("{no kind}", " ", ""),
                               QStringLiteral("{three}\tx\tCat"),
                               QString(),
                               Line("{five}", "x", "U") + QStringLiteral("\textra"),
                           });
    const QStringList captions = store.LoadMacroMenu();
    // Listed beyond the builtins are kind U with a real value and any other kind, even D with a
    // blank value, lowercase u, an empty kind, and a five-field line. Hidden are U lines with a
    // blank or empty value, a three-field line and an empty line.
    EXPECT_EQ(captions, Names(Builtins()) + QStringList({"{U word}", "{D blank}", "{lower u}",
                                                         "{no kind}", "{five}"}));
    EXPECT_EQ(store.LoadMacroMenu(), captions);
}

TEST_F(MacroStoreTest, NoListedLineGivesNoCaptions) {
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines << Line(QStringLiteral("{M%1}").arg(i), " ", "U");
    ServicesTestFiles::WriteLines(file, lines);
    // Twelve lines are more than eight, so nothing is added, and every one is a hidden U line.
    EXPECT_TRUE(store.LoadMacroMenu().isEmpty());
}

QString Account(const QString& display, const QString& address) {
    // The display name is at field 6 and the address at field 7.
    return QStringList{
        "smtp.example.org", "25", "N", "N", "", "", display, address, "", "", "/SAEND"}
        .join(u'\t');
}

TEST_F(MacroStoreTest, UpdateMyMacrosMovesTheFourRefreshedLinesToTheEnd) {
    ServicesTestFiles::WriteLines(file, MacroStore::DefaultLines());
    store.UpdateMyMacros(Account("Ann Marie Bee", "ann@example.org"));
    const QStringList lines = ServicesTestFiles::ReadLines(file);
    ASSERT_EQ(lines.size(), 20);
    // The display name's first and last words become the first and last name.
    EXPECT_EQ(lines.mid(16), (QStringList{
                                 "{My First Name}\tAnn\tMy Information\tU",
                                 "{My Last Name}\tBee\tMy Information\tU",
                                 "{My Full Name}\tAnn Marie Bee\tMy Information\tU",
                                 "{My Email Address}\tann@example.org\tMy Information\tU",
                             }));
    // The six lines that followed the four originals move up to close the gap.
    EXPECT_EQ(lines.mid(10, 6), MacroStore::DefaultLines().mid(14, 6));
}

TEST_F(MacroStoreTest, UpdateMyMacrosKeepsValuesAndIgnoresShortAccountLines) {
    QStringList lines = MacroStore::DefaultLines();
    lines[10] = QStringLiteral("{My First Name}\tKeep\tMy Information\tU");
    ServicesTestFiles::WriteLines(file, lines);
    // Cutting the line after field 6 drops the address, and such a short line leaves the file
    // untouched.
    store.UpdateMyMacros(Account("Solo", "solo@example.org").section(u'\t', 0, 6));
    EXPECT_EQ(ServicesTestFiles::ReadLines(file), lines);

    store.UpdateMyMacros(Account("Solo", "solo@example.org"));
    const QStringList after = ServicesTestFiles::ReadLines(file);
    // A first name that already holds a value keeps it and its place, so only the other three
    // lines move to the end.
    EXPECT_EQ(after[10], lines[10]);
    EXPECT_EQ(after.mid(17), (QStringList{
                                 "{My Last Name}\tSolo\tMy Information\tU",
                                 "{My Full Name}\tSolo\tMy Information\tU",
                                 "{My Email Address}\tsolo@example.org\tMy Information\tU",
                             }));
}

TEST_F(MacroStoreTest, UpdateMyMacrosAddsMissingLinesAndDropsDuplicates) {
    ServicesTestFiles::WriteLines(
        file, {Line("{My Full Name}", " ", "D"), Line("{My Full Name}", "", "U")});
    store.UpdateMyMacros(Account("Bo Li", "bo@example.org"));
    const QStringList lines = ServicesTestFiles::ReadLines(file);
    // The two {My Full Name} lines become one, and the three missing names are added in the fixed
    // order.
    EXPECT_EQ(Names(lines), (QStringList{"{My First Name}", "{My Last Name}", "{My Full Name}",
                                         "{My Email Address}"}));
}

TEST_F(MacroStoreTest, UpdateMyMacrosReadsTheFirstLineThatMentionsTheName) {
    const QString mention = QStringLiteral("{Greeting}\tHi {My First Name}!\tX\tU");
    QStringList lines = MacroStore::DefaultLines();
    lines.prepend(mention);
    ServicesTestFiles::WriteLines(file, lines);
    // The value of {Greeting} contains {My First Name}, so that line is the first found for the
    // name, and its non-blank value makes the first name count as set.
    store.UpdateMyMacros(Account("Ann Bee", "ann@example.org"));
    const QStringList after = ServicesTestFiles::ReadLines(file);
    EXPECT_EQ(after.first(), mention);
    EXPECT_EQ(after[11], lines[11]); // "{My First Name}" kept: the mention's value is not blank
    EXPECT_EQ(Names(after.mid(18)),
              (QStringList{"{My Last Name}", "{My Full Name}", "{My Email Address}"}));
}

} // namespace
