#include "platform/process/ProcessHandle.h"
#include "platform/workbook/WorkbookJob.h"
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/WorkbookWriter.h"
#include "tests/foundation/FileSizeLimit.h"
#include "tests/support/workbooks/PythonWorkbook.h"
#include "tests/support/workbooks/XlsBuilder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

using Platform::SheetRow;
using Platform::WorkbookJob;
using Platform::WorkbookReader;
using Platform::WorkbookTransfer;
using Platform::WorkbookWriter;
using Outcome = Platform::WorkbookProcess::Outcome;

namespace Platform {
void PrintTo(const SheetRow& row, std::ostream* os) {
    *os << "{" << row.A.toStdString() << " | " << row.B.toStdString() << "}";
}
} // namespace Platform

namespace {

QList<SheetRow> TeamRows() {
    QList<SheetRow> rows{{"Ann Lee", "ann@example.com"},
                         {QString::fromUtf8("Jörg Müller"), "joerg@example.de"},
                         {"42", "num@example.com"},
                         {"", "bonly@example.com"},
                         {"Bad Row", "not-an-address"}};
    rows.resize(12); // formatted empty cells down to row 12
    return rows;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class WorkbookTest : public testing::Test {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    // A named pipe: the reader blocks opening it until somebody writes, as on a stuck share.
    QString Pipe(const QString& name) const {
        const QString path = Path(name);
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
    }
    // Starts a job on path; its outcome lands in outcome.
    QPointer<WorkbookJob> Start(const QString& path, std::optional<Outcome>& outcome,
                                Platform::WorkbookLimits limits = {}) {
        auto* job = new WorkbookJob(path, limits);
        QObject::connect(job, &WorkbookJob::Finished, [&outcome, job](Outcome o) {
            outcome = o;
            if (o == Outcome::Read)
                book = job->TakeBook();
        });
        job->Start();
        return job;
    }
    // The reader of a running job, held by a handle that outlives its process id.
    static Platform::ProcessHandle Reader(const QPointer<WorkbookJob>& job) {
        if (!QTest::qWaitFor([&] { return job && job->ReaderId() > 0; }, 60000))
            return {};
        return Platform::ProcessHandle::Open(job->ReaderId());
    }
    static bool Finishes(const std::optional<Outcome>& outcome) {
        return QTest::qWaitFor([&] { return outcome.has_value(); }, 120000);
    }

    QTemporaryDir dir;
    static inline std::unique_ptr<WorkbookReader> book;
};

// Both formats, made by the libraries users meet, and each under the other's name: the
// content decides how a file is read.
TEST_F(WorkbookTest, ReadsSheetsAndRowsOfBothFormatsWhateverTheName) {
    ASSERT_TRUE(Testing::MakeWorkbook("make-team", Path("team.xlsx")));
    ASSERT_TRUE(Testing::MakeWorkbook("make-team", Path("team.xls")));
    QFile::copy(Path("team.xlsx"), Path("really-xlsx.xls"));
    QFile::copy(Path("team.xls"), Path("really-xls.xlsx"));
    for (const char* name : {"team.xlsx", "team.xls", "really-xlsx.xls", "really-xls.xlsx"}) {
        SCOPED_TRACE(name);
        const auto book = WorkbookReader::Open(Path(name));
        ASSERT_TRUE(book);
        EXPECT_EQ(book->SheetNames(), QStringList({"Team", "Team2"}));
        EXPECT_EQ(book->Rows(0), TeamRows());
        const QList<SheetRow> team2{{"Bob Stone", "bob@example.com"}, {"dee@example.net", ""}};
        auto rows = book->Rows(1);
        ASSERT_TRUE(rows);
        rows->resize(2);
        EXPECT_EQ(*rows, team2);
        EXPECT_FALSE(book->Rows(2));
    }
}

// Numbers, dates and Booleans typed into a spreadsheet read as it shows them, in both formats
// (a short .xls keeps its workbook in the container's mini stream).
TEST_F(WorkbookTest, NumbersAndBooleansReadAsTheWorkbookShowsThem) {
    const QStringList shown{"100000",       "1000000",     "49000000", "10000000000", "0.0005",
                            "1.23457E+11",  "3.141592654", "-42",      "1.01",        "25%",
                            "1,234,567.50", "2026-12-15",  "TRUE",     "FALSE",       "TRUE",
                            "1.23E+04",     "1 1/4"};
    for (const auto& [name, command] :
         {std::pair{"numbers.xlsx", "make-numbers"}, std::pair{"numbers.xls", "make-numbers"},
          std::pair{"mini.xls", "make-numbers-mini"}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Testing::MakeWorkbook(command, Path(name)));
        const auto book = WorkbookReader::Open(Path(name));
        ASSERT_TRUE(book);
        const auto rows = book->Rows(0);
        ASSERT_TRUE(rows);
        QStringList names;
        for (qsizetype i = 0; i < rows->size(); ++i) {
            names << rows->at(i).A;
            EXPECT_EQ(rows->at(i).B, QStringLiteral("n%1@example.com").arg(i + 1));
        }
        EXPECT_EQ(names, shown);
    }
}

// Excel's escapes: "_x000D_" a CR, "_x005F_" an underscore.
TEST_F(WorkbookTest, ReadsRichTextInlineStringsNumbersAndSkipsChartSheets) {
    ASSERT_TRUE(Testing::MakeWorkbook("make-raw", Path("raw.xlsx"), "rich"));
    const auto book = WorkbookReader::Open(Path("raw.xlsx"));
    ASSERT_TRUE(book);
    EXPECT_EQ(book->SheetNames(), QStringList{"Raw"});
    const QList<SheetRow> expected{{"Rich & Co", "rich@example.com"},
                                   {"In\r\nline _x0041_", "inline@example.com"},
                                   {"42", "n@example.com"},
                                   {"", ""},
                                   {"TRUE", ""}};
    EXPECT_EQ(book->Rows(0), expected);
}

// Hostile or broken files count as workbooks that cannot be opened: no rows, no crash, no hang.
TEST_F(WorkbookTest, HostileAndBrokenFilesGiveNoRows) {
    ASSERT_TRUE(Testing::MakeWorkbook("make-raw", Path("entity.xlsx"), "entity"));
    ASSERT_TRUE(Testing::MakeWorkbook("make-raw", Path("huge.xlsx"), "huge"));
    ASSERT_TRUE(Testing::MakeWorkbook("make-team", Path("team.xlsx")));
    ASSERT_TRUE(Testing::MakeWorkbook("make-team", Path("team.xls")));
    const QByteArray xlsx = ReadAll(Path("team.xlsx"));
    const QByteArray xls = ReadAll(Path("team.xls"));
    WriteAll(Path("cut.xlsx"), xlsx.left(xlsx.size() / 2));
    WriteAll(Path("cut.xls"), xls.left(xls.size() / 2));
    WriteAll(Path("text.xlsx"), "Ann\tann@example.com\r\n");

    const auto entity = WorkbookReader::Open(Path("entity.xlsx"));
    ASSERT_TRUE(entity);
    EXPECT_FALSE(entity->Rows(0));
    Platform::WorkbookLimits smallParts;
    smallParts.PartBytes = 1024 * 1024;
    const auto huge = WorkbookReader::Open(Path("huge.xlsx"), smallParts);
    ASSERT_TRUE(huge);
    EXPECT_FALSE(huge->Rows(0));
    Platform::WorkbookLimits fewRows;
    fewRows.Rows = 1000;
    const auto manyRows = WorkbookReader::Open(Path("huge.xlsx"), fewRows);
    ASSERT_TRUE(manyRows);
    EXPECT_FALSE(manyRows->Rows(0));
    // 6 MB of blanks between two tags: an XML reader would hold them whole.
    ASSERT_TRUE(Testing::MakeWorkbook("make-raw", Path("blanks.xlsx"), "blanks"));
    const auto blanks = WorkbookReader::Open(Path("blanks.xlsx"));
    ASSERT_TRUE(blanks);
    EXPECT_FALSE(blanks->Rows(0));
    for (const char* name : {"cut.xlsx", "cut.xls", "text.xlsx", "missing.xlsx"}) {
        SCOPED_TRACE(name);
        const auto book = WorkbookReader::Open(Path(name));
        if (book) {
            for (int i = 0; i < book->SheetNames().size(); ++i)
                EXPECT_FALSE(book->Rows(i) && !book->Rows(i)->isEmpty());
        }
    }
}

// .xls files no spreadsheet program writes, each read or refused by the reader program within a
// sixth of its usual processor time, never past a limit, and within 512 MB at its peak (also
// under the sanitizer, where its address space is not limited). A walk that costs sheet entries
// times records, or follows a chain as far as the tables claim, goes past them.
TEST_F(WorkbookTest, HostileXlsFilesAreReadOrRefusedInTimeAndMemoryLinearInTheFile) {
    using Testing::XlsBuilder;
    const auto worksheet = [](int rows, int nestedBofs = 0) {
        XlsBuilder::Worksheet sheet{{}, nestedBofs};
        for (int i = 0; i < rows; ++i)
            sheet.rows.append({i + 0.5, QStringLiteral("p%1@example.com").arg(i)});
        return sheet;
    };
    const auto shown = [](const XlsBuilder::Worksheet& sheet) {
        QList<SheetRow> rows;
        for (const auto& row : sheet.rows)
            rows.append({QString::number(row.a, 'f', 2), row.b});
        return rows;
    };
    const XlsBuilder::Worksheet big = worksheet(20000);
    QList<XlsBuilder::Entry> onOne;
    for (int i = 0; i < 60000; ++i)
        onOne.append({QStringLiteral("S%1").arg(i), 0});
    // Entries into the nested BOF records ahead of the rows, each one later than the last.
    const XlsBuilder::Worksheet nested = worksheet(20000, 40000);
    QList<XlsBuilder::Entry> intoOne;
    for (quint32 i = 0; i <= 40000; ++i)
        intoOne.append({QStringLiteral("N%1").arg(i), 0, i * XlsBuilder::BofBytes});
    const XlsBuilder::Worksheet first{{{1.5, "a@example.com"}, {2, "b@example.com"}}};
    const XlsBuilder::Worksheet second{{{3.25, "c@example.com"}}};

    // Damaged tables in a container of some 600 sectors.
    const XlsBuilder::Container plain =
        XlsBuilder::Wrap(XlsBuilder::Stream({worksheet(10000)}, {{"A", 0}}));
    const auto damaged = [&plain](const std::function<void(QByteArray&)>& damage) {
        QByteArray bytes = plain.bytes;
        damage(bytes);
        return bytes;
    };
    const auto selfLoopingExtraSector = [&plain](QByteArray& bytes) {
        const quint32 extra = plain.streamSector + plain.streamSectors; // appended
        bytes += QByteArray(512, '\0');
        for (int i = 0; i < 127; ++i)
            XlsBuilder::PutU32(bytes, XlsBuilder::SectorAt(extra) + 4 * i, 0);
        XlsBuilder::PutU32(bytes, XlsBuilder::SectorAt(extra) + 4 * 127, extra);
        for (int i = 0; i < 109; ++i) // every table sector the first: walks, but loops
            XlsBuilder::PutU32(bytes, 0x4C + 4 * i, 0);
        XlsBuilder::PutU32(bytes, 0x2C, 109 + 3 * 127);
        XlsBuilder::PutU32(bytes, 0x44, extra);
        XlsBuilder::PutU32(bytes, 0x48, 3);
    };
    const qsizetype workbookEntry =
        XlsBuilder::SectorAt(plain.directorySector) + XlsBuilder::DirectoryEntry;
    const qsizetype lastStreamLink =
        XlsBuilder::SectorAt(0) + 4 * (plain.streamSector + plain.streamSectors - 1);

    const struct {
        const char* what;
        QByteArray bytes;
        std::optional<QStringList> names; // none: refused, or read as anything
        QList<QList<SheetRow>> rows;      // of the first sheets
        bool eitherWay = false;           // whether a reading of any sheets will do
    } cases[] = {
        {"60,000 sheet entries on one worksheet of 20,000 rows",
         XlsBuilder::Wrap(XlsBuilder::Stream({big}, onOne)).bytes,
         [&] {
             QStringList names;
             for (const auto& entry : onOne)
                 names << entry.name;
             return names;
         }(),
         {shown(big)}},
        {"40,000 sheet entries into one another's records",
         XlsBuilder::Wrap(XlsBuilder::Stream({nested}, intoOne)).bytes,
         std::nullopt,
         {},
         true},
        {"two sheets of one name",
         XlsBuilder::Wrap(XlsBuilder::Stream({first, second}, {{"Same", 0}, {"Same", 1}})).bytes,
         QStringList{"Same", "Same"},
         {shown(first), shown(second)}},
        {"an extra allocation sector that names itself as the next",
         damaged(selfLoopingExtraSector),
         {},
         {}},
        {"more extra allocation sectors than the file holds",
         damaged([&](QByteArray& bytes) {
             selfLoopingExtraSector(bytes);
             XlsBuilder::PutU32(bytes, 0x48, 100000);
         }),
         {},
         {}},
        {"an allocation table of more sectors than the file holds",
         damaged([](QByteArray& bytes) { XlsBuilder::PutU32(bytes, 0x2C, 100000); }),
         {},
         {}},
        {"a directory chain that loops",
         damaged([&](QByteArray& bytes) {
             XlsBuilder::PutU32(bytes, XlsBuilder::SectorAt(0) + 4 * plain.directorySector,
                                plain.directorySector);
         }),
         {},
         {}},
        {"a workbook stream of 2 GB whose chain loops",
         damaged([&](QByteArray& bytes) {
             XlsBuilder::PutU32(bytes, workbookEntry + 0x78, 0x7FFFFFF0);
             XlsBuilder::PutU32(bytes, lastStreamLink,
                                plain.streamSector + plain.streamSectors - 1);
         }),
         {},
         {}},
    };
    Platform::WorkbookLimits limits;
    limits.CpuSeconds = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(Path("hostile.xls"), c.bytes);
        std::optional<Outcome> outcome;
        Start(Path("hostile.xls"), outcome, limits);
        ASSERT_TRUE(Finishes(outcome));
        if (c.eitherWay)
            EXPECT_TRUE(*outcome == Outcome::Read || *outcome == Outcome::Unreadable);
        else
            ASSERT_EQ(*outcome, c.names ? Outcome::Read : Outcome::Unreadable);
        rusage children{};
        ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &children), 0);
        EXPECT_LT(children.ru_maxrss, 512 * 1024); // in KB
        if (!c.names) {
            book.reset();
            continue;
        }
        ASSERT_TRUE(book);
        EXPECT_EQ(book->SheetNames(), *c.names);
        for (qsizetype i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(book->Rows(int(i)), c.rows.at(i)) << i;
        if (c.rows.size() == 1) { // every entry reads its worksheet
            const auto rows = book->Rows(0);
            for (int i = 1; i < c.names->size(); ++i)
                ASSERT_EQ(book->Rows(i), rows) << i;
        }
        book.reset();
    }
}

TEST_F(WorkbookTest, WrittenWorkbookOpensInOpenpyxlWithFontAndWidths) {
    const QList<SheetRow> rows{{"Ann Lee", "ann@example.com"},
                               {QString::fromUtf8("Zoë"), "a.very.long.address@example.com"},
                               {"", "bare@example.com"}};
    for (const char* name : {"out.xlsx", "out.xls"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WorkbookWriter::Write(Path(name), rows));
        const QJsonObject seen = Testing::InspectWorkbook(Path(name));
        ASSERT_FALSE(seen.isEmpty());
        const QJsonArray seenRows = seen["rows"].toArray();
        ASSERT_EQ(seenRows.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(seenRows[i][0].toString(), rows[i].A);
            EXPECT_EQ(seenRows[i][1].toString(), rows[i].B);
        }
        EXPECT_EQ(seen["fonts"].toArray(), QJsonArray({"Courier New", 9, "Courier New", 9}));
        // The file stores widths with the cell padding, rounded to whole pixels.
        EXPECT_NEAR(seen["widths"][0].toDouble(), WorkbookWriter::ColumnWidth(7), 1.0);
        EXPECT_NEAR(seen["widths"][1].toDouble(), WorkbookWriter::ColumnWidth(31), 1.0);
        const auto back = WorkbookReader::Open(Path(name));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Rows(0), rows);
    }
}

// The reader's answer is taken whole or not at all: cut anywhere, or with a byte more, it is
// refused.
TEST_F(WorkbookTest, TransferRefusesACutOrLengthenedAnswer) {
    WorkbookTransfer::Book sent{{"Team", QString::fromUtf8("Zoë"), "Bad"},
                                {TeamRows(), QList<SheetRow>{}, std::nullopt}};
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WorkbookTransfer::Write(out, Platform::WorkbookProcess(sent)));
    const QByteArray bytes = out.data();
    const auto back = WorkbookTransfer::Read(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Names, sent.Names);
    EXPECT_EQ(back->Sheets, sent.Sheets);
    for (qsizetype size = 0; size < bytes.size(); ++size)
        ASSERT_FALSE(WorkbookTransfer::Read(bytes.left(size))) << size;
    EXPECT_FALSE(WorkbookTransfer::Read(bytes + 'x'));
    QByteArray huge = bytes;
    huge[4] = '\xff'; // a sheet count far beyond the bytes that follow
    EXPECT_FALSE(WorkbookTransfer::Read(huge));
}

// A job reads without the caller waiting, and says how the reader ended: a missing or foreign
// file, a reader that hangs past its limit, one that is killed, and one cancelled all end its
// process and give no book.
TEST_F(WorkbookTest, JobReportsEveryWayTheReaderEnds) {
    ASSERT_TRUE(Testing::MakeWorkbook("make-team", Path("team.xls")));
    WriteAll(Path("text.xls"), "Ann\tann@example.com\r\n");
    for (const char* name : {"team.xls", "text.xls", "missing.xls"}) {
        SCOPED_TRACE(name);
        std::optional<Outcome> outcome;
        Start(Path(name), outcome);
        ASSERT_TRUE(Finishes(outcome));
        EXPECT_EQ(*outcome,
                  name == QLatin1String("team.xls") ? Outcome::Read : Outcome::Unreadable);
        EXPECT_EQ(book != nullptr, *outcome == Outcome::Read);
        if (book) {
            EXPECT_EQ(book->Rows(0), TeamRows());
        }
        book.reset();
    }
    Platform::WorkbookLimits oneSecond;
    oneSecond.WaitSeconds = 1;
    const struct {
        const char* pipe;
        Outcome outcome;
    } hung[] = {
        {"wait", Outcome::TimedOut}, {"kill", Outcome::Failed}, {"cancel", Outcome::Cancelled}};
    for (const auto& c : hung) {
        SCOPED_TRACE(c.pipe);
        const QString pipe = Pipe(c.pipe);
        ASSERT_FALSE(pipe.isEmpty());
        std::optional<Outcome> outcome;
        const auto job = Start(
            pipe, outcome, c.outcome == Outcome::TimedOut ? oneSecond : Platform::WorkbookLimits{});
        const Platform::ProcessHandle reader = Reader(job);
        ASSERT_TRUE(reader.Valid());
        if (c.outcome == Outcome::Failed) {
            ASSERT_TRUE(reader.Signal(SIGKILL));
        }
        if (c.outcome == Outcome::Cancelled) {
            job->Cancel();
            EXPECT_TRUE(outcome.has_value()); // at once
        }
        ASSERT_TRUE(Finishes(outcome));
        EXPECT_EQ(*outcome, c.outcome);
        EXPECT_FALSE(book);
        EXPECT_TRUE(QTest::qWaitFor([&] { return reader.Ended(); }, 60000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return job.isNull(); }, 60000)); // it cleaned up
    }
}

TEST_F(WorkbookTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
    const QString path = Path("out.xlsx");
    WriteAll(path, "old content");
    {
        // A full disk: CI runs as root, so permissions would not stop the write.
        FileSizeLimit full(64);
        EXPECT_FALSE(WorkbookWriter::Write(path, {{"Ann", "ann@example.com"}}));
    }
    EXPECT_EQ(ReadAll(path), "old content");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.xlsx"});
    EXPECT_FALSE(WorkbookWriter::Write(Path("no/such/folder/out.xlsx"), {{"A", "a@b.cd"}}));
}

} // namespace
