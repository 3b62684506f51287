// LoadFile and SaveFile on real files: what they read and write, and what a failed write
// leaves behind.
#include "BoxForm.h"

#include "../foundation/FileSizeLimit.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Lumitext::UniText;
namespace Bom = Lumitext::BomValue;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // Returns "<missing>" on failure so that a file that should not exist never compares equal to
    // an expected empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // An ASSERT inside a void helper returns only from the helper, and the test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(UniTextFiles, LoadSetsTextAndMark) {
    QTemporaryDir dir;
    const QString path = dir.filePath("in.txt");
    BoxForm form(true);
    QSignalSpy changed(form.box, &UniText::Change);
    // FF FE marks UTF-16 little-endian, and 41 00 42 00 decode to "AB".
    WriteAll(path, QByteArray::fromHex("fffe41004200"));
    ASSERT_TRUE(form.box->LoadFile(path));
    EXPECT_EQ(form.box->Text(), "AB");
    EXPECT_EQ(form.box->BOM(), Bom::Utf16LittleEndian);
    EXPECT_EQ(changed.count(), 0) << "a multi-line box filled by code raises no Change";
    // Saved again with only a name: UTF-8 without a mark, not UTF-16.
    ASSERT_TRUE(form.box->SaveFile(path));
    EXPECT_EQ(ReadAll(path), QByteArray("AB"));
    EXPECT_EQ(form.box->BOM(), Bom::NoBomUtf8);
    WriteAll(path, QByteArray::fromHex("41c3a9"));
    // With autodetection off, 41 C3 A9 is taken as ANSI even though it is valid UTF-8. Under page
    // 1252 each byte becomes one character, giving "AÃ©".
    ASSERT_TRUE(form.box->LoadFile(path, Lumitext::AutoBom::NoAutodetect));
    EXPECT_EQ(form.box->BOM(), Bom::NoBomAnsi);
    form.box->FileCodepage(1252);
    ASSERT_TRUE(form.box->LoadFile(path, Lumitext::AutoBom::NoAutodetect));
    EXPECT_EQ(form.box->Text(), QStringLiteral("AÃ©"));
    // An empty file clears the text and keeps the mark; a missing one changes nothing.
    WriteAll(path, {});
    form.box->BOM(Bom::Utf32BigEndian);
    // The box's mark is set to UTF-32 big-endian first, so the check shows that loading an empty
    // file leaves it as it was.
    ASSERT_TRUE(form.box->LoadFile(path));
    EXPECT_EQ(form.box->Text(), "");
    EXPECT_EQ(form.box->BOM(), Bom::Utf32BigEndian);
    form.box->Text("kept");
    // Neither a missing path nor an empty name loads anything, and both return false.
    EXPECT_FALSE(form.box->LoadFile(dir.filePath("missing.txt")));
    EXPECT_FALSE(form.box->LoadFile(""));
    EXPECT_EQ(form.box->Text(), "kept");
}

TEST(UniTextFiles, SavePerMarkAndCodePage) {
    QTemporaryDir dir;
    BoxForm form(true);
    form.box->Text(QStringLiteral("A\u00e9\r\n\u0416"));
    const struct {
        int bom;
        int codepage;
        const char* bytes;
    } cases[] = {
        {Bom::NoBomAnsi, 0, "41c3a90d0ad096"},
        {Bom::NoBomAnsi, 866, "413f0d0a86"}, // é is not in the Russian page
        {Bom::NoBomUtf8, 0, "41c3a90d0ad096"},
        {Bom::Utf8Bom, 0, "efbbbf41c3a90d0ad096"},
        {Bom::Utf16LittleEndian, 0, "fffe4100e9000d000a001604"},
        {Bom::Utf16BigEndian, 0, "feff004100e9000d000a0416"},
        {Bom::Utf32BigEndian, 0, "0000feff00000041000000e90000000d0000000a00000416"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("out%1-%2").arg(c.bom).arg(c.codepage));
        form.box->FileCodepage(c.codepage);
        ASSERT_TRUE(form.box->SaveFile(path, c.bom)) << c.bom;
        EXPECT_EQ(ReadAll(path).toHex(), QByteArray(c.bytes)) << c.bom << " " << c.codepage;
        EXPECT_EQ(form.box->BOM(), c.bom);
        ASSERT_TRUE(form.box->LoadFile(path));
        // The reloaded text is compared only for page 0, since writing in page 866 lost the é.
        if (c.codepage == 0) {
            EXPECT_EQ(form.box->Text(), QStringLiteral("A\u00e9\r\n\u0416")) << c.bom;
        }
        // LoadFile replaced the text, so it is set again before the next case.
        form.box->Text(QStringLiteral("A\u00e9\r\n\u0416"));
    }
}

TEST(UniTextFiles, FailedSavesLeaveFilesAsTheyWere) {
    QTemporaryDir dir;
    const QString existing = dir.filePath("existing.txt");
    WriteAll(existing, "old content");
    BoxForm form(false);
    form.box->Text("x");
    form.box->BOM(Bom::Utf16BigEndian);
    // With false as the third argument, saving over an existing file fails. The file and the box's
    // mark stay as they were.
    EXPECT_FALSE(form.box->SaveFile(existing, Bom::NoBomUtf8, false));
    EXPECT_EQ(ReadAll(existing), "old content");
    EXPECT_EQ(form.box->BOM(), Bom::Utf16BigEndian);
    EXPECT_FALSE(form.box->SaveFile("", Bom::NoBomUtf8));
    // A mark it does not know, or a code page this system cannot write: the text has no form.
    const std::pair<int, int> unwritable[] = {
        {5, 0}, {-1, 0}, {Bom::NoBomAnsi, 1361}, {Bom::NoBomAnsi, 10001}};
    for (const auto& [bom, codepage] : unwritable) {
        form.box->FileCodepage(codepage);
        EXPECT_FALSE(form.box->SaveFile(existing, bom)) << bom << " " << codepage;
        EXPECT_EQ(ReadAll(existing), "old content") << bom << " " << codepage;
        EXPECT_EQ(form.box->BOM(), Bom::Utf16BigEndian) << bom << " " << codepage;
    }
    form.box->FileCodepage(0);
    // An empty text makes SaveFile fail without creating the file.
    form.box->Text("");
    EXPECT_FALSE(form.box->SaveFile(dir.filePath("empty.txt")));
    EXPECT_FALSE(QFile::exists(dir.filePath("empty.txt")));
    // A short write (the disk fills) is a failure that keeps the old file whole.
    form.box->Text(QString(5000, QChar('y')));
    {
        // The limit holds only while this object is in scope, and 5000 bytes of UTF-8 exceed it.
        FileSizeLimit full(1000);
        EXPECT_FALSE(form.box->SaveFile(existing, Bom::NoBomUtf8));
    }
    EXPECT_EQ(ReadAll(existing), "old content");
    EXPECT_EQ(form.box->BOM(), Bom::Utf16BigEndian);
    // Once the limit is gone, the same save writes all 5000 bytes over the old content.
    EXPECT_TRUE(form.box->SaveFile(existing, Bom::NoBomUtf8));
    EXPECT_EQ(ReadAll(existing), QByteArray(5000, 'y'));
}

TEST(UniTextFiles, CodePageThatCannotBeReadLeavesTheBoxAsItWas) {
    QTemporaryDir dir;
    const QString ansi = dir.filePath("ansi.txt");
    const QString utf8 = dir.filePath("utf8.txt");
    // E9 alone is not valid UTF-8 and needs a code page to read; C3 A9 is é in UTF-8.
    WriteAll(ansi, "caf\xE9");
    WriteAll(utf8, "caf\xC3\xA9");
    BoxForm form(true);
    for (int page : {1361, 10001, 10004, 12345}) {
        form.box->FileCodepage(page);
        form.box->Text("kept");
        form.box->BOM(Bom::Utf16BigEndian);
        // The ANSI file fails both with and without autodetection, because its bytes are not UTF-8
        // and the page cannot decode them.
        EXPECT_FALSE(form.box->LoadFile(ansi, Lumitext::AutoBom::NoAutodetect)) << page;
        EXPECT_FALSE(form.box->LoadFile(ansi)) << page;
        EXPECT_EQ(form.box->Text(), "kept") << page;
        EXPECT_EQ(form.box->BOM(), Bom::Utf16BigEndian) << page;
        // A file the page is not needed for still loads.
        ASSERT_TRUE(form.box->LoadFile(utf8)) << page;
        EXPECT_EQ(form.box->Text(), QStringLiteral("café")) << page;
    }
}
