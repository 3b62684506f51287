// Line files and charset files, checked on the bytes they leave on disk.
#include "foundation/TxtFile.h"

#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using Fundal::TxtFile;

namespace {

// Each test gets a fresh temporary folder. Path, Write and Read default to records.dll inside it.
// Read gives "<missing>" when the file cannot be opened, so a missing file is told apart from an
// empty one.
class TxtFileTest : public testing::Test {
protected:
    QString Path(const QString& name = QStringLiteral("records.dll")) const {
        return folder_.filePath(name);
    }
    void Write(const QByteArray& bytes, const QString& name = QStringLiteral("records.dll")) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray Read(const QString& name = QStringLiteral("records.dll")) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir folder_;
    TxtFile txt_;
};

} // namespace

TEST_F(TxtFileTest, AppendLineCreatesTheFileAndEndsEveryLineWithCrLf) {
    EXPECT_TRUE(txt_.AppendLine(Path(), QStringLiteral("first")));
    EXPECT_TRUE(txt_.AppendLine(Path(), QStringLiteral("zweite Zeile ä")));
    // Each line ends with CRLF and is stored as UTF-8: ä becomes the bytes C3 A4.
    EXPECT_EQ(Read(), QByteArray("first\r\nzweite Zeile \xC3\xA4\r\n"));
}

TEST_F(TxtFileTest, LineCountAndLastLine) {
    const struct {
        QByteArray content;
        qint32 quantity;
        QString lastLine;
    } cases[] = {
        {"", 0, ""},
        {"one", 1, "one"},
        {"one\r\n", 2, "one"},
        {"one\r\ntwo\r\n", 3, "two"},
        {"one\r\ntwo", 2, "two"},
        {"one\r\n\r\n", 3, ""},
    };
    for (const auto& c : cases) {
        Write(c.content);
        EXPECT_EQ(txt_.GetLineQty(Path()), c.quantity) << c.content.toStdString();
        EXPECT_EQ(txt_.ReadLastLine(Path()), c.lastLine) << c.content.toStdString();
    }
    // A missing file counts 0 lines and has a null last line.
    EXPECT_EQ(txt_.GetLineQty(Path(QStringLiteral("missing"))), 0);
    EXPECT_EQ(txt_.ReadLastLine(Path(QStringLiteral("missing"))), QString());
}

TEST_F(TxtFileTest, DeleteAndModifyMatchWholeLinesOrOneField) {
    // k1 appears as a whole line, as field 0 and as field 1, and the last line has no CRLF. Every
    // rewrite ends every line with CRLF, the last one included.
    const QByteArray records = "k1\tv\r\nk1\r\nk2\tk1\r\nk1\tw\r\n\r\nk1\r\nlast\tk1";
    const struct {
        const char* name;
        std::function<bool(const TxtFile&, const QString&)> edit;
        QByteArray expected;
    } cases[] = {
        {"delete whole lines",
         [](const TxtFile& t, const QString& p) { return t.DeleteLine(p, QStringLiteral("k1")); },
         "k1\tv\r\nk2\tk1\r\nk1\tw\r\n\r\nlast\tk1\r\n"},
        {"delete by field 0; a line without TAB is its own field 0",
         [](const TxtFile& t, const QString& p) {
             // Removes k1\tv, both bare k1 lines and k1\tw. The blank line stays, because its
             // field 0 is empty.
             return t.DeleteLine(p, QStringLiteral("k1"), QStringLiteral("\t"), 0);
         },
         "k2\tk1\r\n\r\nlast\tk1\r\n"},
        {"delete by field 1",
         [](const TxtFile& t, const QString& p) {
             // Only k2\tk1 and last\tk1 have k1 as field 1, so only those two go.
             return t.DeleteLine(p, QStringLiteral("k1"), QStringLiteral("\t"), 1);
         },
         "k1\tv\r\nk1\r\nk1\tw\r\n\r\nk1\r\n"},
        {"modify every equal line",
         [](const TxtFile& t, const QString& p) {
             // Without a separator, only lines equal to k1 as a whole are replaced. Lines that
             // only start with k1 stay.
             return t.ModifyLine(p, QStringLiteral("k1"), QStringLiteral("new"));
         },
         "k1\tv\r\nnew\r\nk2\tk1\r\nk1\tw\r\n\r\nnew\r\nlast\tk1\r\n"},
        {"modify field 1 keeps the other fields",
         [](const TxtFile& t, const QString& p) {
             // In k2\tk1 only field 1 changes, giving k2\tn. The other field and the TAB between
             // them stay as they were.
             return t.ModifyLine(p, QStringLiteral("k1"), QStringLiteral("n"), QStringLiteral("\t"),
                                 1);
         },
         "k1\tv\r\nk1\r\nk2\tn\r\nk1\tw\r\n\r\nk1\r\nlast\tn\r\n"},
        {"a field past the last never matches",
         [](const TxtFile& t, const QString& p) {
             // Nothing matches, yet the call still gives true and rewrites the file, so the last
             // line gains its CRLF.
             return t.ModifyLine(p, QStringLiteral("k1"), QStringLiteral("n"), QStringLiteral("\t"),
                                 5);
         },
         "k1\tv\r\nk1\r\nk2\tk1\r\nk1\tw\r\n\r\nk1\r\nlast\tk1\r\n"},
    };
    for (const auto& c : cases) {
        Write(records);
        EXPECT_TRUE(c.edit(txt_, Path())) << c.name;
        EXPECT_EQ(Read(), c.expected) << c.name;
    }
}

TEST_F(TxtFileTest, RewriteOfAMissingFileCreatesNothing) {
    // A rewrite of a missing file fails and must not create the file.
    EXPECT_FALSE(txt_.DeleteLine(Path(), QStringLiteral("x")));
    EXPECT_FALSE(txt_.ModifyLine(Path(), QStringLiteral("x"), QStringLiteral("y")));
    EXPECT_FALSE(QFile::exists(Path()));
}

TEST_F(TxtFileTest, FindingLines) {
    Write("\r\nAlpha one\r\nbeta Two\r\nalpha\r\n");
    // FindLine matches whole lines without regard to case, so "alpha" is found. "beta" is only the
    // start of a line, so it is not.
    EXPECT_TRUE(txt_.FindLine(Path(), QStringLiteral("alpha")));
    EXPECT_FALSE(txt_.FindLine(Path(), QStringLiteral("beta")));
    EXPECT_FALSE(txt_.FindLine(Path(QStringLiteral("missing")), QStringLiteral("alpha")));

    const struct {
        QString find;
        bool matchCase;
        qint32 number;
        QString line;
    } cases[] = {
        {"alpha", true, 4, "alpha"},   {"alpha", false, 2, "Alpha one"},
        {"TWO", false, 3, "beta Two"}, {"TWO", true, 0, ""},
        {"", true, 2, "Alpha one"}, // the empty text is found in the first line not empty
    };
    for (const auto& c : cases) {
        EXPECT_EQ(txt_.GetLineNoByFind(Path(), c.find, c.matchCase), c.number)
            << c.find.toStdString();
        EXPECT_EQ(txt_.GetLineStrByFind(Path(), c.find, c.matchCase), c.line)
            << c.find.toStdString();
    }
    EXPECT_EQ(txt_.GetLineNoByFind(Path(QStringLiteral("missing")), QStringLiteral("a")), 0);
}

TEST_F(TxtFileTest, AnsiFilesFromWindowsReadAsWindows1252) {
    // E9 and 80 are not valid UTF-8, so the file is read as windows-1252: é and €.
    Write("caf\xE9\r\n\x80 5\r\n");
    EXPECT_TRUE(txt_.FindLine(Path(), QStringLiteral("café")));
    EXPECT_EQ(txt_.ReadLastLine(Path()), QStringLiteral("€ 5"));
    EXPECT_EQ(txt_.AutoRead(Path()), QStringLiteral("café\r\n€ 5\r\n"));
    // A line appended by this system is found as written, and a rewrite stores every line in
    // the system's code page, UTF-8.
    EXPECT_TRUE(txt_.AppendLine(Path(), QStringLiteral("Grüße")));
    EXPECT_TRUE(txt_.FindLine(Path(), QStringLiteral("Grüße")));
    EXPECT_TRUE(txt_.DeleteLine(Path(), QStringLiteral("€ 5")));
    // The rewrite turns é into C3 A9 and removes the € line, so the old windows-1252 bytes are
    // gone.
    EXPECT_EQ(Read(), QByteArray("caf\xC3\xA9\r\nGr\xC3\xBC\xC3\x9F"
                                 "e\r\n"));
}

// A record file saved as "Unicode" by hand: its lines are read, and a line added to it or
// changed in it leaves the whole file in this system's form, no line lost.
TEST_F(TxtFileTest, Utf16RecordFilesKeepTheirLinesWhenLinesAreAddedOrChanged) {
    const QString text = QStringLiteral("J\u00F6rg\tone\r\nAnn\ttwo\r\n");
    for (const auto encoding : {QStringEncoder::Utf16LE, QStringEncoder::Utf16BE}) {
        // A UTF-16 file with a byte order mark, in each byte order. The line count of 3 includes
        // the empty line after the final CRLF.
        Write(QStringEncoder(encoding, QStringEncoder::Flag::WriteBom)(text));
        EXPECT_EQ(txt_.GetLineStrByFind(Path(), QStringLiteral("Ann")), "Ann\ttwo");
        EXPECT_EQ(txt_.GetLineQty(Path()), 3);
        EXPECT_TRUE(txt_.AppendLine(Path(), QStringLiteral("Zo\u00EB\tthree")));
        // Appending rewrites the whole file as UTF-8 with the new line at the end.
        EXPECT_EQ(Read(), (text + QStringLiteral("Zo\u00EB\tthree\r\n")).toUtf8());

        Write(QStringEncoder(encoding, QStringEncoder::Flag::WriteBom)(text));
        // Changing one field also leaves the whole file in UTF-8.
        EXPECT_TRUE(txt_.ModifyLine(Path(), QStringLiteral("two"), QStringLiteral("2"),
                                    QStringLiteral("\t"), 1));
        EXPECT_EQ(Read(), QStringLiteral("J\u00F6rg\tone\r\nAnn\t2\r\n").toUtf8());
    }
}

TEST_F(TxtFileTest, EncodingDetection) {
    const struct {
        QByteArray content;
        const char* encoding;
    } cases[] = {
        {"", "ANSI"},
        {"plain ascii\r\n", "ANSI"},
        {"caf\xE9", "ANSI"},         // a lone accented letter at the end
        {"caf\xC3\xA9 ok", "UTF-8"}, // UTF-8 without a mark
        {"\xC3", "ANSI"},            // a sequence cut short by the end
        {"\xEF\xBB\x00 x", "UTF-8"}, // the third byte is not looked at
        {"\xFF\xFEh\x00", "Unicode"},
        {"\xFE\xFF\x00h", "UnicodeBigEndian"},
        {"\xF8\x80\x80\x80\x80", "UTF-8"}, // five-byte steps count
        {"\xC3\x28", "ANSI"},
        // The same after long plain runs, which are skipped eight bytes at a time.
        {"plain text of some length: caf\xC3\xA9 ok", "UTF-8"},
        {"plain text of some length: caf\xE9 and a longer plain tail", "ANSI"},
        {"plain text of some length: caf\xC3\xA9 then \xE9", "ANSI"},
        {"plain text of some length!\xC3", "ANSI"},
    };
    for (const auto& c : cases) {
        Write(c.content);
        // Without a mark, any invalid or cut-short sequence, even after a valid one, makes the
        // file ANSI.
        EXPECT_EQ(txt_.GetEncoding(Path()), QString::fromLatin1(c.encoding))
            << c.content.toHex().toStdString();
    }
    // A missing file is reported as ANSI, and AutoRead gives an empty string for it.
    EXPECT_EQ(txt_.GetEncoding(Path(QStringLiteral("missing"))), QStringLiteral("ANSI"));
    EXPECT_EQ(txt_.AutoRead(Path(QStringLiteral("missing"))), QString());
}

TEST_F(TxtFileTest, CharsetFilesRoundTripWithTheSetsByteOrderMark) {
    const struct {
        const char* charset;
        QString text;
        QByteArray bom;
    } cases[] = {
        {"utf-8", QStringLiteral("Grüße, 你好 🌍"), "\xEF\xBB\xBF"},
        {"windows-1252", QStringLiteral("Café € œ"), ""},
        {"iso-8859-1", QStringLiteral("Café ÿ"), ""},
        {"gbk", QStringLiteral("中文邮件"), ""},
        {"big5", QStringLiteral("中文郵件"), ""},
        {"shift_jis", QStringLiteral("日本語のメール"), ""},
        {"koi8-r", QStringLiteral("Привет"), ""},
        {"utf-16le", QStringLiteral("Grüße 🌍"), "\xFF\xFE"},
        {"unicode", QStringLiteral("Grüße 🌍"), "\xFF\xFE"},
        {"unicodeFFFE", QStringLiteral("Grüße 🌍"), "\xFE\xFF"},
    };
    for (const auto& c : cases) {
        const QString charset = QString::fromLatin1(c.charset);
        ASSERT_TRUE(txt_.WriteByCharset(Path(), c.text, charset)) << c.charset;
        const QByteArray bytes = Read();
        // Only the UTF-8 and UTF-16 sets start with a byte order mark; the others start with no
        // mark. The next check makes sure no UTF-8 mark follows the set's own mark.
        EXPECT_TRUE(bytes.startsWith(c.bom)) << c.charset;
        EXPECT_NE(bytes.mid(c.bom.size(), 3), QByteArray("\xEF\xBB\xBF")) << c.charset;
        EXPECT_EQ(txt_.ReadByCharset(Path(), charset), c.text) << c.charset;
    }
}

TEST_F(TxtFileTest, AutoReadGivesBackWhatWasWritten) {
    const QString text = QStringLiteral("Betreff: Grüße\r\n你好 🌍\r\n");
    for (const char* charset : {"utf-8", "unicode", "unicodeFFFE"}) {
        ASSERT_TRUE(txt_.WriteByCharset(Path(), text, QString::fromLatin1(charset)));
        // AutoRead gives the text back for each of the three sets. For the two UTF-16 sets,
        // ReadByCharset with "Auto" does as well.
        EXPECT_EQ(txt_.AutoRead(Path()), text) << charset;
        if (QByteArray(charset) != "utf-8") {
            EXPECT_EQ(txt_.ReadByCharset(Path(), QStringLiteral("Auto")), text) << charset;
        }
    }
}

TEST_F(TxtFileTest, UnknownCharsetWritesNothing) {
    Write("old");
    // An unknown set fails before anything is written, so the old content stays. Reading with that
    // set gives an empty string.
    EXPECT_FALSE(txt_.WriteByCharset(Path(), QStringLiteral("x"), QStringLiteral("no-such-set")));
    EXPECT_EQ(Read(), QByteArray("old"));
    EXPECT_EQ(txt_.ReadByCharset(Path(), QStringLiteral("no-such-set")), QString());
}

TEST_F(TxtFileTest, FailedRewriteLeavesTheOldFileAsItWas) {
    const QByteArray records = "a\tshort\r\nb\tshort\r\n";
    Write(records);
    const QString longText(400, u'x');
    {
        FileSizeLimit limit(64);
        // While the limit is in scope the rewrite, the charset write and the append all fail.
        EXPECT_FALSE(
            txt_.ModifyLine(Path(), QStringLiteral("a"), longText, QStringLiteral("\t"), 0));
        EXPECT_FALSE(txt_.WriteByCharset(Path(), longText));
        EXPECT_FALSE(txt_.AppendLine(Path(), longText));
    }
    EXPECT_EQ(Read(), records);
    // Besides the record file, only the lock file may be left; no temporary file from the failed
    // writes may remain.
    QStringList left = QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral(".corvimo.lock"));
    EXPECT_EQ(left, QStringList{QStringLiteral("records.dll")});
}

// A reader in another process never meets a missing, empty or torn record file while this
// process rewrites it.
TEST_F(TxtFileTest, ReaderProcessNeverSeesATornFileDuringRewrites) {
    // HEAD, 20 records and TAIL make 22 lines. Every whole file ends in CRLF, so it holds exactly
    // 22 CRLFs.
    QByteArray records = "HEAD\r\n";
    QStringList values;
    for (int k = 0; k < 20; ++k) {
        values << QStringLiteral("init%1").arg(k);
        records += "rec" + QByteArray::number(k) + '\t' + values.last().toLatin1() + "\r\n";
    }
    records += "TAIL\r\n";
    Write(records);
    const QByteArray path = QFile::encodeName(Path());

    int stop[2];
    int report[2];
    ASSERT_EQ(pipe(stop), 0);
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls here: the parent's other threads may hold any lock.
        close(stop[1]);
        // The buffer is static, so the child neither allocates nor uses a large stack. 64 KiB is
        // far more than the record file.
        static char buffer[1 << 16];
        long counts[2] = {0, 0}; // reads, bad reads
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        for (;;) {
            pollfd done{stop[0], POLLIN, 0};
            // The parent closing its end of the stop pipe makes poll return. The 60-second bound
            // ends the child even if that never happens.
            if (poll(&done, 1, 0) > 0)
                break;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            if (now.tv_sec - start.tv_sec > 60)
                break;
            ++counts[0];
            const int fd = open(path.constData(), O_RDONLY);
            ssize_t size = 0;
            if (fd >= 0) {
                // Reads until end of file or an error. A failed open leaves size 0, which counts
                // as a bad read.
                for (ssize_t n; (n = read(fd, buffer + size, sizeof buffer - size)) > 0;)
                    size += n;
                close(fd);
            }
            int lineEnds = 0;
            for (ssize_t i = 0; i + 1 < size; ++i)
                lineEnds += buffer[i] == '\r' && buffer[i + 1] == '\n';
            // A read is whole only if it starts with HEAD, ends with TAIL and holds all 22 CRLFs.
            // Anything missing, empty or cut short counts as bad.
            const bool whole = size > 12 && std::memcmp(buffer, "HEAD\r\n", 6) == 0 &&
                               std::memcmp(buffer + size - 6, "TAIL\r\n", 6) == 0 && lineEnds == 22;
            counts[1] += whole ? 0 : 1;
        }
        (void)!write(report[1], counts, sizeof counts);
        _exit(0);
    }
    close(stop[0]);
    close(report[1]);
    int failedRewrites = 0;
    // Each rewrite finds record i % 20 by its current field 1 and sets it to v<i>. values keeps
    // track of the new value, so the next match on that record finds it.
    for (int i = 0; i < 1000; ++i) {
        QString& value = values[i % 20];
        const QString next = QStringLiteral("v%1").arg(i);
        failedRewrites += txt_.ModifyLine(Path(), value, next, QStringLiteral("\t"), 1) ? 0 : 1;
        value = next;
    }
    close(stop[1]);
    long counts[2] = {0, -1};
    ASSERT_EQ(read(report[0], counts, sizeof counts), static_cast<ssize_t>(sizeof counts));
    close(report[0]);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(failedRewrites, 0);
    // The last i below 1000 with i % 20 == 7 is 987, so rec7 ends with v987.
    EXPECT_EQ(txt_.GetLineStrByFind(Path(), QStringLiteral("rec7\t")),
              QStringLiteral("rec7\tv987"));
    // More than 100 reads makes sure the reader overlapped with the rewrites.
    EXPECT_GT(counts[0], 100);
    EXPECT_EQ(counts[1], 0) << "of " << counts[0] << " reads";
}
