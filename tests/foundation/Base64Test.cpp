// Base64 against Python's base64 module and the line layout of the system's Base64 text.
#include "foundation/Base64.h"

#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <random>

using Fundal::Base64;

namespace {

// With this charset each byte 0 to 255 is one character. Encode and Decode through it therefore
// work on raw bytes.
const QString Latin1 = QStringLiteral("iso-8859-1");

// Python's base64 with CR LF after every complete line of 76 characters, when the text is
// longer than 76.
const char* const PythonEncoder = R"(
import base64, json, sys
def layout(data):
    s = base64.b64encode(data).decode()
    if len(s) <= 76:
        return s
    return ''.join(s[i:i + 76] + ('\r\n' if i + 76 <= len(s) else '') for i in range(0, len(s), 76))
job = json.load(open(sys.argv[1], encoding='utf-8'))
json.dump({'bytes': [layout(bytes.fromhex(h)) for h in job['bytes']],
           'texts': [layout(t.encode('utf-8')) for t in job['texts']],
           'files': [layout(open(p, 'rb').read()) for p in job['files']]}, sys.stdout)
)";

// Writes the job as JSON into the folder, runs the Python encoder on it and returns the parsed
// standard output. Failures are reported as EXPECTs and leave an empty object, so the caller
// asserts sizes before indexing.
QJsonObject RunPython(const QJsonObject& job, const QString& folder) {
    QFile input(folder + QStringLiteral("/job.json"));
    EXPECT_TRUE(input.open(QIODevice::WriteOnly));
    input.write(QJsonDocument(job).toJson(QJsonDocument::Compact));
    input.close();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(PythonEncoder), input.fileName()});
    EXPECT_TRUE(python.waitForFinished(120000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Each byte is the low 8 bits of one draw. With a fixed seed, every run gets the same bytes.
QByteArray RandomBytes(std::mt19937& random, qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Text from every plane in use: ASCII, Latin, CJK and characters beyond the BMP.
QString RandomText(std::mt19937& random, qsizetype size) {
    // A range is picked uniformly, then a code point within it. The last range lies above 0xFFFF
    // and becomes a surrogate pair, so the QString can be longer than size.
    static const std::pair<char32_t, char32_t> ranges[] = {
        {0x20, 0x7E}, {0xA0, 0x24F}, {0x4E00, 0x9FFF}, {0x1F300, 0x1F6FF}};
    std::u32string chars;
    for (qsizetype i = 0; i < size; ++i) {
        const auto& [low, high] = ranges[random() % 4];
        chars += static_cast<char32_t>(low + random() % (high - low + 1));
    }
    return QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size()));
}

} // namespace

TEST(Base64Test, MatchesPythonOnRandomInputs) {
    QTemporaryDir folder;
    // The fixed seed makes all 3000 random cases repeat exactly from run to run.
    std::mt19937 random(20261214);
    QList<QByteArray> bytes;
    QStringList texts;
    QStringList files;
    for (int i = 0; i < 3000; ++i) {
        // Sizes around the 57-byte line boundary are the ones that break layouts.
        const qsizetype size = i < 300 ? i : static_cast<qsizetype>(random() % 700);
        bytes << RandomBytes(random, size);
        texts << RandomText(random, 1 + static_cast<qsizetype>(random() % 200));
    }
    // These file sizes cover empty and tiny files, one line of 57 bytes and one byte more, two
    // whole lines, and sizes straddling 57 * 16384 bytes, which is exactly 16384 whole lines.
    const qsizetype fileSizes[] = {0,
                                   1,
                                   2,
                                   57,
                                   58,
                                   114,
                                   100000,
                                   57 * 16384 - 1,
                                   57 * 16384,
                                   57 * 16384 + 1,
                                   3 * 57 * 16384 + 5};
    for (const qsizetype size : fileSizes) {
        QFile file(folder.filePath(QStringLiteral("f%1.bin").arg(size)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(RandomBytes(random, size));
        files << file.fileName();
    }
    // Bytes travel to Python as hex, since JSON strings cannot carry arbitrary bytes.
    QJsonArray hexes;
    for (const QByteArray& b : bytes)
        hexes.append(QString::fromLatin1(b.toHex()));
    const QJsonObject expected = RunPython({{"bytes", hexes},
                                            {"texts", QJsonArray::fromStringList(texts)},
                                            {"files", QJsonArray::fromStringList(files)}},
                                           folder.path());
    // Guards the indexing in the loop below against a short or failed Python answer.
    ASSERT_EQ(expected.value("bytes").toArray().size(), bytes.size());

    Base64 base64;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Latin-1 carries every byte value as one character.
        const QString source = QString::fromLatin1(bytes.at(i));
        const QString encoded = base64.Encode(source, Latin1);
        ASSERT_EQ(encoded, expected.value("bytes").toArray().at(i).toString()) << "bytes " << i;
        ASSERT_EQ(base64.Decode(encoded, Latin1), source) << "bytes " << i;
    }
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // With no charset given, Encode must match Python's encoding of the UTF-8 bytes, and
        // Decode must give the text back.
        const QString encoded = base64.Encode(texts.at(i));
        ASSERT_EQ(encoded, expected.value("texts").toArray().at(i).toString()) << "text " << i;
        ASSERT_EQ(base64.Decode(encoded), texts.at(i)) << "text " << i;
    }
    // EncodeFile is compared with Python over the file's bytes, from the empty file to more than
    // three times 57 * 16384 bytes.
    for (qsizetype i = 0; i < files.size(); ++i)
        EXPECT_EQ(base64.EncodeFile(files.at(i)),
                  expected.value("files").toArray().at(i).toString())
            << files.at(i).toStdString();
}

// Inputs far longer than the pieces the conversions work in, with pairs, cut sequences, marks
// and bytes that are no UTF-8 falling on piece boundaries, come out as one whole conversion
// of the UTF-8 gives them.
TEST(Base64Test, LongInputsMatchTheWholeConversion) {
    std::mt19937 random(20261215);
    QString text = RandomText(random, 1000000);
    // A surrogate pair is written every 16 * 1024 + 1 characters, starting one before a 16 KiB
    // boundary so that it straddles it. Overwriting can split an existing pair and leave a lone
    // half.
    for (qsizetype at = 16 * 1024 - 1; at + 1 < text.size(); at += 16 * 1024 + 1) {
        text[at] = QChar(0xD83D); // a pair across a boundary; it may leave a lone half beside
        text[at + 1] = QChar(0xDE00);
    }
    // Adds a lone low surrogate, with no high half before it.
    text[500] = QChar(0xDC00);
    QStringEncoder toUtf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    // The bytes start with a BOM. Every 57 * 16384 - 1 bytes the loop then inserts a cut
    // three-byte sequence, a BOM and 0xFF, which is no UTF-8.
    QByteArray bytes = "\xEF\xBB\xBF" + QByteArray(toUtf8(text));
    for (qsizetype at = 57 * 16384 - 2; at < bytes.size(); at += 57 * 16384 - 1)
        bytes.insert(at, "\xE2\x82\xEF\xBB\xBF\xFF");

    Base64 base64;
    // Encoding the text must equal encoding its UTF-8 bytes in one piece through Latin-1, whatever
    // surrogates fall on piece boundaries.
    const QString fromText = base64.Encode(text);
    EXPECT_EQ(fromText, base64.Encode(QString::fromLatin1(toUtf8(text)), Latin1));
    const QString encoded = base64.Encode(QString::fromLatin1(bytes), Latin1);
    QStringDecoder whole(QStringDecoder::Utf8,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The expectation removes the leading BOM's three bytes itself and decodes the rest in one
    // call. Decode must therefore drop that first BOM and handle the inserted bytes exactly as one
    // whole conversion does.
    EXPECT_EQ(base64.Decode(encoded), QString(whole(QByteArrayView(bytes).sliced(3))));
}

TEST(Base64Test, LineLayoutAndPadding) {
    Base64 base64;
    // Three bytes need no padding, two need one "=" and one needs two.
    EXPECT_EQ(base64.Encode(QStringLiteral("aaa")), QStringLiteral("YWFh"));
    EXPECT_EQ(base64.Encode(QStringLiteral("aa")), QStringLiteral("YWE="));
    EXPECT_EQ(base64.Encode(QStringLiteral("a")), QStringLiteral("YQ=="));
    // Each case gives the input byte count, the encoded length and where CR LF falls. For 58
    // bytes, 80 characters plus one CR LF at 76 give 82. For 114 bytes, two complete lines each
    // end in CR LF at 76 and 154, giving 156. For 115 bytes the short last line has none, giving
    // 160.
    const struct {
        qsizetype bytes;
        qsizetype length;
        QList<qsizetype> lineEnds; // positions of CR LF
    } cases[] = {{57, 76, {}}, {58, 82, {76}}, {114, 156, {76, 154}}, {115, 160, {76, 154}}};
    for (const auto& c : cases) {
        const QString encoded = base64.Encode(QString(c.bytes, u'a'));
        EXPECT_EQ(encoded.size(), c.length) << c.bytes;
        QList<qsizetype> lineEnds;
        // Finds every CR, requires an LF right after it and records its position.
        for (qsizetype at = encoded.indexOf(u'\r'); at >= 0; at = encoded.indexOf(u'\r', at + 1)) {
            EXPECT_EQ(encoded.mid(at, 2), QStringLiteral("\r\n"));
            lineEnds << at;
        }
        EXPECT_EQ(lineEnds, c.lineEnds) << c.bytes;
    }
}

// In the LF case the LF counts as A, so "Y\nWJ" decodes to 60 05 89 and the final "j" alone gives
// nothing. "YW*j" read as "YWAj" gives 61 60 23. Character 0x159 keeps only its low byte 0x59,
// which is 'Y'.
TEST(Base64Test, DecodingOddities) {
    const struct {
        const char* name;
        QString input;
        QByteArray bytes;
    } cases[] = {
        {"line breaks are ignored", QStringLiteral("YW\r\nJj\r\nZA=\r\n="), "abcd"},
        {"a lone LF counts as A and shifts the rest", QStringLiteral("Y\nWJj"),
         QByteArray::fromHex("600589")},
        {"every = is ignored, padding or not", QStringLiteral("Y=W=J=j"), "abc"},
        {"three characters give two bytes", QStringLiteral("YWI"), "ab"},
        {"a single character gives nothing", QStringLiteral("Y"), ""},
        {"a character outside the alphabet counts as A", QStringLiteral("YW*j"),
         QByteArray::fromHex("616023")},
        {"only the low 8 bits of a character count", QString(QChar(0x159)) + QStringLiteral("WJj"),
         "abc"},
    };
    Base64 base64;
    for (const auto& c : cases)
        EXPECT_EQ(base64.Decode(c.input, Latin1), QString::fromLatin1(c.bytes)) << c.name;
}

// Empty input, an unknown or empty charset name, and a missing file all give an empty string
// instead of an error.
TEST(Base64Test, EmptyAndUnknownCharsetGiveEmptyText) {
    Base64 base64;
    EXPECT_EQ(base64.Encode(QString()), QString());
    EXPECT_EQ(base64.Decode(QString()), QString());
    EXPECT_EQ(base64.Encode(QStringLiteral("abc"), QStringLiteral("no-such-charset")), QString());
    EXPECT_EQ(base64.Decode(QStringLiteral("YWJj"), QStringLiteral("no-such-charset")), QString());
    EXPECT_EQ(base64.Encode(QStringLiteral("abc"), QString()), QString());
    EXPECT_EQ(base64.EncodeFile(QStringLiteral("/no/such/file")), QString());
}

// A path that exists but is a folder also gives empty text.
TEST(Base64Test, EncodeFileOfAFolderGivesEmptyText) {
    QTemporaryDir folder;
    EXPECT_EQ(Base64().EncodeFile(folder.path()), QString());
}

TEST(Base64Test, DecodeToFileWritesTheBytesAndRefusesAnExistingFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.bin"));
    Base64 base64;
    // DecodeToFile returns an ErrorInfo that tests true only on failure. Success here writes 00 ff
    // 00 ff.
    EXPECT_FALSE(base64.DecodeToFile(QStringLiteral("AP8A/w=="), path));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray::fromHex("00ff00ff"));
    written.close();

    // A second write to the same path is refused with this number, source and description, and the
    // first file's bytes stay as they were.
    const Fundal::ErrorInfo error = base64.DecodeToFile(QStringLiteral("YWJj"), path);
    EXPECT_EQ(error.Number, 0x800403E8);
    EXPECT_EQ(error.Source, QStringLiteral("Base64.DecodeToFile"));
    EXPECT_EQ(error.Description, QStringLiteral("File already exists."));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray::fromHex("00ff00ff"));

    const auto missingFolder =
        base64.DecodeToFile(QStringLiteral("YWJj"), folder.filePath(QStringLiteral("no/x.bin")));
    EXPECT_TRUE(missingFolder);
    // A path inside a missing folder also fails, with a number other than the existing-file one.
    EXPECT_NE(missingFolder.Number, Base64::FileExistsError);
}

// Text that decodes to several of the blocks the file is written in, ending in padding.
TEST(Base64Test, DecodeToFileOfALongTextWritesEveryByte) {
    QTemporaryDir folder;
    std::mt19937 random(20261216);
    // 3 * 57 * 16384 + 5 bytes leaves a remainder of 2 bytes, so the encoded text ends in one "=".
    const QByteArray bytes = RandomBytes(random, 3 * 57 * 16384 + 5);
    Base64 base64;
    const QString path = folder.filePath(QStringLiteral("out.bin"));
    ASSERT_FALSE(base64.DecodeToFile(base64.Encode(QString::fromLatin1(bytes), Latin1), path));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bytes);
}

TEST(Base64Test, DecodeToFileThatCannotBeWrittenWholeLeavesNoFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.bin"));
    // The disk fills within the first block written, and after it.
    const struct {
        rlim_t limit;
        qsizetype characters;
    } cases[] = {{16, 200}, {57 * 16384 + 100, 4 * 57 * 16384}};
    for (const auto& c : cases) {
        Fundal::ErrorInfo error;
        {
            // The limit object lives only inside the braces, so it has ended before the file is
            // checked.
            FileSizeLimit limit(c.limit);
            error = Base64().DecodeToFile(QString(c.characters, u'A'), path);
        }
        EXPECT_TRUE(error) << c.limit;
        EXPECT_EQ(error.Source, QStringLiteral("Base64.DecodeToFile"));
        // A write that failed partway must leave no file at the path.
        EXPECT_FALSE(QFile::exists(path)) << c.limit;
    }
}
