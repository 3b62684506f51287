#include "mailcore/data/AddressCheck.h"
#include "mailcore/recipients/RecipientFile.h"
#include "mailcore/recipients/RecipientReader.h"
#include "mailcore/recipients/RecipientWriter.h"
#include "platform/text/TextLimit.h"
#include "tests/foundation/FileSizeLimit.h"
#include "tests/support/workbooks/PythonWorkbook.h"

#include <gtest/gtest.h>

#include <QFile>

#include <QTemporaryDir>
#include <optional>

using Mailcore::RecipientReader;
using Mailcore::RecipientWriter;
using Mailcore::SheetChoice;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class RecipientFilesTest : public testing::Test {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }

    // Reads with a reader that records every status text; ask answers the sheet question.
    QStringList Read(const QString& name, const QString& mode, const QString& separator,
                     const RecipientReader::AskSheets& ask = {}) {
        statuses.clear();
        refused.clear();
        unsplit.reset();
        RecipientReader reader([this](const QString& text) { statuses << text; },
                               [this](const QString& row) { refused << row; },
                               [this](const QString& seeming) { unsplit = seeming; });
        return reader.Read(Path(name), mode, separator, ask);
    }

    QTemporaryDir dir;
    QStringList statuses;
    QStringList refused;
    std::optional<QString> unsplit; // the seeming separator, when no line held the expected one
};

struct TextCase {
    const char* name;
    QByteArray bytes;
    const char* mode;
    QString separator;
    QStringList rows;
};

TEST_F(RecipientFilesTest, TextFilesByKindEncodingLineEndsAndBlanks) {
    const TextCase cases[] = {
        {"list.TXT",
         "Ann Lee\tann@example.com\r\nJ\xc3\xb6rg\tjoerg@example.de\r\n",
         "2",
         "\t",
         {"Ann Lee <ann@example.com>", U("Jörg <joerg@example.de>")}},
        // A name holding the separator leaves a rest that is no address.
        {"list.Csv",
         "\xef\xbb\xbf"
         "Ann,ann@example.com\nLee, Ann,lee@example.com\n",
         "2",
         ",",
         {"Ann <ann@example.com>"}},
        {"list",
         "A::a@example.org\r B :: b@example.org",
         "2",
         "::",
         {"A <a@example.org>", "B <b@example.org>"}},
        {"utf16.txt",
         QByteArray("\xff\xfeZ\0o\0\xeb\0\t\0z\0@\0x\0.\0o\0r\0g\0\r\0\n\0", 28),
         "2",
         "\t",
         {U("Zoë <z@x.org>")}},
        {"ansi.txt", "Jos\xe9\tjose@example.com\r\n", "2", "\t", {U("José <jose@example.com>")}},
        // A name in quotes loses them; blank lines and lines without the separator are skipped.
        {"quoted.txt",
         "\r\n\"Ann Lee\"\tann@example.com\r\n\r\nno separator here\r\n",
         "2",
         "\t",
         {"Ann Lee <ann@example.com>"}},
        {"lead.txt",
         "\tlead@example.com\r\nAnn\t  ann@example.com  \r\n",
         "2",
         "\t",
         {"lead@example.com", "Ann <ann@example.com>"}},
        // One column: blanks go, Tabs stay and spoil the address.
        {"one.txt",
         "  joe@example.com  \r\nnot an address\r\n\tjo@example.com\r\n",
         "1",
         "",
         {"joe <joe@example.com>"}},
        // A separator outside ASCII in a UTF-8 file; every kind of line end, mixed.
        {"arrow.txt",
         "Ann \xe2\x86\x92 ann@example.com\rB\xc3\xa9"
         "a\xe2\x86\x92"
         "bea@example.com\nC\xe2\x86\x92"
         "c@x.org",
         "2",
         U("→"),
         {"Ann <ann@example.com>", U("Béa <bea@example.com>"), "C <c@x.org>"}},
        {"ansi-cr.txt",
         "Jos\xe9\tjose@example.com\rAnn\tann@example.com\n\rBo\tbo@example.com",
         "2",
         "\t",
         {U("José <jose@example.com>"), "Ann <ann@example.com>", "Bo <bo@example.com>"}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Path(c.name), c.bytes);
        const QStringList rows = Read(c.name, c.mode, c.separator);
        EXPECT_EQ(rows, c.rows);
        // every row is an entry the recipient boxes take, one without a name too
        for (const QString& row : rows)
            EXPECT_TRUE(Mailcore::AddressCheck::CheckAddr(row)) << row.toStdString();
    }
    WriteAll(Path("status.txt"), "Ann Lee\t ann@example.com\r\n");
    Read("status.txt", "2", "\t");
    EXPECT_EQ(statuses, QStringList{"Adding Ann Lee < ann@example.com >..."});
    EXPECT_TRUE(Read("missing.txt", "2", "\t").isEmpty());
    // A line above the readers' limit is left out; the good lines are read.
    WriteAll(Path("huge.txt"),
             "Ann\tann@example.com\r\n" + QByteArray(Platform::TextLimit::MaxLineBytes + 1, 'x'));
    EXPECT_EQ(Read("huge.txt", "2", "\t"), QStringList{"Ann <ann@example.com>"});
}

// Quoted fields as spreadsheet programs write them: one field each, "" a quote, line breaks
// in a name spaces. A name with "," or "<" goes into the row in quotes, as a box holds it.
TEST_F(RecipientFilesTest, QuotedFieldsAndNamesWithCommasOrAngleBrackets) {
    const struct {
        const char* name;
        QByteArray bytes;
        const char* mode;
        QString separator;
        QStringList rows;
        QStringList refused;
    } cases[] = {
        {"names.csv",
         "\"Ann \"\"Nan\"\" Lee\",\"ann@example.com\"\r\n"
         "\"Bob\r\nStone\" ,bob@example.com\r\n"
         "\"Smith, John\",john@example.org\r\n"
         "\"Bubba\" Smith,bubba@example.org\r\n" // not one quoted field: read as written
         "\"Open,open@example.org\r\n"
         "\"\"\"Boss\"\"\",boss@example.org\r\n"
         "Smith <Sales>,sales@example.org\r\n"
         "Cy,cy@example.org",
         "2",
         ",",
         {"Ann \"Nan\" Lee <ann@example.com>", "Bob Stone <bob@example.com>",
          "\"Smith, John\" <john@example.org>", "\"Bubba\" Smith <bubba@example.org>",
          "\"Open <open@example.org>", "\"\\\"Boss\\\"\" <boss@example.org>",
          "\"Smith <Sales>\" <sales@example.org>", "Cy <cy@example.org>"},
         {}},
        {"ansi.txt",
         "\"Jos\xe9\nMar\xed"
         "a\"\tjm@example.com\r\n\"Lee, Ann\"\tlee@example.com\r\n",
         "2",
         "\t",
         {U("José María <jm@example.com>"), "\"Lee, Ann\" <lee@example.com>"},
         {}},
        {"one.csv", "\"ann@example.com\"\r\n", "1", "", {"ann <ann@example.com>"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Path(c.name), c.bytes);
        EXPECT_EQ(Read(c.name, c.mode, c.separator), c.rows);
        EXPECT_EQ(refused, c.refused);
    }
    // A name wholly in quotes is written without them; one that only starts with a quote is
    // written so that it reads back whole.
    const QString quoted = "\"Nan\" <nan@example.com>, \"Bo\" Lee <bo@example.com>";
    ASSERT_EQ(RecipientWriter::Write(Path("back.csv"), quoted), RecipientWriter::Result::Written);
    EXPECT_EQ(ReadAll(Path("back.csv")),
              "Nan,nan@example.com\r\n\"\"\"Bo\"\" Lee\",bo@example.com\r\n");
    EXPECT_EQ(Read("back.csv", "2", ","),
              QStringList({"Nan <nan@example.com>", "\"Bo\" Lee <bo@example.com>"}));

    // A name cell with a line break (Alt+Enter), and one with a comma.
    for (const char* name : {"names.xlsx", "names.xls"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Testing::MakeWorkbook("make-names", Path(name)));
        EXPECT_EQ(Read(name, "2", ""),
                  QStringList({"Ann Lee <ann@example.com>", "\"Smith, John\" <john@example.org>",
                               "Dee <dee@example.net>"}));
        EXPECT_TRUE(refused.isEmpty());
        EXPECT_TRUE(statuses.contains("Adding Ann Lee <ann@example.com>..."));
    }
}

// A quote that pairs with one on a later line must not hide the lines between: each row is
// read or named as left out. A quoted name over 1,024 characters is named, cut short.
TEST_F(RecipientFilesTest, EveryRowIsReadOrNamedWhateverItsQuotes) {
    const QByteArray longName = QByteArray(600, 'a') + "\r\n" + QByteArray(600, 'b');
    const QString shownLong = QString(60, u'a') + "... <long@example.com>";
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList rows;
        QStringList refused;
    } cases[] = {
        // The over-long name holds a line break; a later name begins with the separator.
        {"long.txt",
         "\"" + longName +
             "\"\tlong@example.com\r\nMid\tmid@example.com\r\n"
             "\"\tTab\"\ttab@example.com\r\nEnd\tend@example.com\r\n",
         {"Mid <mid@example.com>", " Tab <tab@example.com>", "End <end@example.com>"},
         {shownLong}},
        // Its line break just before the closing quote: that quote starts a line.
        {"break.txt",
         "\"" + QByteArray(1100, 'a') +
             "\r\n\"\tlong@example.com\r\nMid\tmid@example.com\r\n"
             "\"\tTab\"\ttab@example.com\r\n",
         {"Mid <mid@example.com>", " Tab <tab@example.com>"},
         {shownLong}},
        // A stray quote that meets a quoted name later leaves no address: read line by line.
        {"stray.csv",
         "\",stray@example.com\r\nMid,mid@example.com\r\n\",Comma\",comma@example.com\r\n",
         {"\" <stray@example.com>", "Mid <mid@example.com>", "\",Comma\" <comma@example.com>"},
         {}},
        // Within the limit a quoted name still holds line breaks and separators.
        {"short.txt",
         "\"Bob\r\n\tStone\"\tbob@example.com\r\n",
         {"Bob  Stone <bob@example.com>"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Path(c.name), c.bytes);
        EXPECT_EQ(Read(c.name, "2", c.name == QByteArray("stray.csv") ? "," : "\t"), c.rows);
        EXPECT_EQ(refused, c.refused);
        EXPECT_FALSE(unsplit);
    }
}

// No line holds the expected separator: the reader says so, with the one the lines seem to
// hold; the rows are still read with the expected one, as the kind of file says.
TEST_F(RecipientFilesTest, AFileWithoutTheSeparatorSaysWhichOneItSeemsToHold) {
    const struct {
        const char* name;
        QByteArray bytes;
        QString separator;
        std::optional<QString> seeming;
    } cases[] = {
        {"semi.csv", "Ann;ann@example.com\r\nBob;bob@example.com\r\n", ",", ";"},
        {"tabs.csv", "Ann\tann@example.com\r\nBob;Lee\tbob@example.com\r\n", ",", "\t"},
        {"commas.txt", "Ann,ann@example.com\r\n", "\t", ","},
        {"plain.csv", "ann@example.com\r\n", ",", ""},
        {"blank.csv", "\r\n  \r\n", ",", std::nullopt},
        {"one.csv", "Ann,ann@example.com\r\nBob;bob@example.com\r\n", ",", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Path(c.name), c.bytes);
        Read(c.name, "2", c.separator);
        EXPECT_EQ(unsplit, c.seeming);
    }
    WriteAll(Path("column.csv"), "Ann;ann@example.com\r\n");
    Read("column.csv", "1", "");
    EXPECT_FALSE(unsplit); // one column has no separator to miss
}

// A name cell that is a date or a number shows as its number format shows it.
TEST_F(RecipientFilesTest, NameCellsReadAsTheirNumberFormatShowsThem) {
    ASSERT_TRUE(Testing::MakeWorkbook("make-dates", Path("dates.xlsx")));
    EXPECT_EQ(Read("dates.xlsx", "2", ""),
              QStringList({"2026-12-15 <d1@example.com>",
                           "15 December 2026 2:05 PM <d2@example.com>", "123.50 <d3@example.com>",
                           "42 <d4@example.com>", "4.2E+01 <d5@example.com>"}));
}

TEST_F(RecipientFilesTest, WorkbooksReadTheChosenSheetsWithEveryStatus) {
    ASSERT_TRUE(Testing::MakeWorkbook("make-team", Path("team.xlsx")));
    ASSERT_TRUE(Testing::MakeWorkbook("make-team", Path("team.xls")));
    ASSERT_TRUE(Testing::MakeWorkbook("make-one", Path("one.xlsx")));
    for (const char* name : {"team.xlsx", "team.xls"}) {
        SCOPED_TRACE(name);
        const QString opening = QStringLiteral("Opening '") + Path(name) + "'...";
        const QString connecting = "Connecting to the Excel application...";
        QStringList asked;
        const auto all = [&](const QStringList& names) {
            asked = names;
            return SheetChoice{SheetChoice::Kind::All, {}};
        };
        EXPECT_EQ(Read(name, "2", "", all),
                  QStringList({"Ann Lee <ann@example.com>", U("Jörg Müller <joerg@example.de>"),
                               "42 <num@example.com>", "bonly@example.com",
                               "Bob Stone <bob@example.com>"}));
        EXPECT_EQ(asked, QStringList({"Team", "Team2"}));
        EXPECT_EQ(
            statuses,
            QStringList({connecting, opening, "Processing sheet 'Team'...",
                         "Adding Ann Lee <ann@example.com>...",
                         U("Adding Jörg Müller <joerg@example.de>..."),
                         "Adding 42 <num@example.com>...", "Adding bonly@example.com...",
                         "Processing sheet 'Team2'...", "Adding Bob Stone <bob@example.com>..."}));
        // Names compare whole: "Team" does not choose "Team2".
        const auto team2 = [](const QStringList&) {
            return SheetChoice{SheetChoice::Kind::Chosen, {"Team2"}};
        };
        EXPECT_EQ(Read(name, "2", "", team2), QStringList{"Bob Stone <bob@example.com>"});
        EXPECT_EQ(Read(name, "1", "", team2), QStringList{"dee <dee@example.net>"});
        EXPECT_TRUE(
            Read(name, "2", "", [](const QStringList&) { return SheetChoice{}; }).isEmpty());
        EXPECT_EQ(statuses, QStringList({connecting, opening}));
    }
    bool asked = false;
    const auto ask = [&](const QStringList&) {
        asked = true;
        return SheetChoice{};
    };
    EXPECT_EQ(Read("one.xlsx", "2", "", ask).size(), 4);
    EXPECT_FALSE(asked);
}

TEST_F(RecipientFilesTest, EntriesSplitIntoNameAndAddress) {
    const struct {
        const char* entry;
        std::optional<RecipientWriter::Entry> split;
    } cases[] = {
        {"ann@example.com", RecipientWriter::Entry{"ann", "ann@example.com"}},
        {"A <a@example.com>", RecipientWriter::Entry{"A", "a@example.com"}},
        {"Ann Lee <ann@example.com>", RecipientWriter::Entry{"Ann Lee", "ann@example.com"}},
        {"<a@example.com>", std::nullopt},
        {"Ann<ann@example.com>", std::nullopt},
        {"bad", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const auto split = RecipientWriter::SplitEntry(QString::fromUtf8(c.entry));
        ASSERT_EQ(split.has_value(), c.split.has_value());
        if (split) {
            EXPECT_EQ(split->Name, c.split->Name);
            EXPECT_EQ(split->Address, c.split->Address);
        }
    }
}

TEST_F(RecipientFilesTest, WritesTextInOrderAndReadsItBack) {
    const QString text = U("Jörg Lee <joerg@example.com>, bob@example.com, , bad, "
                           "Jörg Lee <joerg@example.com>");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"out.TXT", "J\xc3\xb6rg Lee\tjoerg@example.com\r\nbob\tbob@example.com\r\n"
                    "J\xc3\xb6rg Lee\tjoerg@example.com\r\n"},
        {"out.CSV", "J\xc3\xb6rg Lee,joerg@example.com\r\nbob,bob@example.com\r\n"
                    "J\xc3\xb6rg Lee,joerg@example.com\r\n"},
        {"out", "J\xc3\xb6rg Lee\tjoerg@example.com\r\nbob\tbob@example.com\r\n"
                "J\xc3\xb6rg Lee\tjoerg@example.com\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Path(c.name), "old line that must go\r\n");
        EXPECT_EQ(RecipientWriter::Write(Path(c.name), text), RecipientWriter::Result::Written);
        EXPECT_EQ(ReadAll(Path(c.name)), c.bytes);
    }
    EXPECT_EQ(Read("out.TXT", "2", "\t"),
              QStringList({U("Jörg Lee <joerg@example.com>"), "bob <bob@example.com>",
                           U("Jörg Lee <joerg@example.com>")}));
    for (const char* name : {"out.xlsx", "out.xls"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RecipientWriter::Write(Path(name), text), RecipientWriter::Result::Written);
        EXPECT_EQ(Read(name, "2", "").size(), 3);
    }
}

TEST_F(RecipientFilesTest, NothingWrittenOrAFailedWriteKeepsTheOldFile) {
    const QByteArray old = "Old\told@example.com\r\n";
    for (const char* name : {"keep.txt", "keep.xlsx"}) {
        SCOPED_TRACE(name);
        WriteAll(Path(name), old);
        EXPECT_EQ(RecipientWriter::Write(Path(name), "bad, <x@example.com>, "),
                  RecipientWriter::Result::NothingToWrite);
        EXPECT_EQ(ReadAll(Path(name)), old);
        {
            FileSizeLimit full(8);
            EXPECT_EQ(RecipientWriter::Write(Path(name), "Ann Lee <ann@example.com>"),
                      RecipientWriter::Result::Failed);
        }
        EXPECT_EQ(ReadAll(Path(name)), old);
    }
    EXPECT_FALSE(QFile::exists(Path("new.txt")));
    EXPECT_EQ(RecipientWriter::Write(Path("new.txt"), "bad"),
              RecipientWriter::Result::NothingToWrite);
    EXPECT_FALSE(QFile::exists(Path("new.txt")));
}

} // namespace
