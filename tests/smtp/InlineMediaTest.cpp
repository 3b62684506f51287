#include "smtp/InlineMedia.h"
#include "smtp/MimeWriter.h"
#include "smtp/SMTP.h"
#include "tests/support/peers/SmtpServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace Qpx;

namespace {

QByteArray bytes(const char* text, qsizetype size) {
    return QByteArray(text, size);
}

// A frame header followed by its frame's worth of zero bytes.
QByteArray frame(const char* header, qsizetype length) {
    return QByteArray(header, 4) + QByteArray(length - 4, '\0');
}

bool write(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

TEST(InlineMedia, KindIsTakenFromTheFirstBytes) {
    using Kind = InlineMedia::Kind;
    struct Case {
        QByteArray head;
        Kind kind;
    } cases[] = {
        {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR", Kind::Picture},
        {"\xFF\xD8\xFF\xE0\0\x10JFIF", Kind::Picture},
        {"GIF87a\x01\0", Kind::Picture},
        {"GIF89a", Kind::Picture},
        {bytes("BM\x36\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18), Kind::Picture},
        {bytes("RIFF\x24\0\0\0WEBPVP8 ", 16), Kind::Picture},
        {bytes("\0\0\1\0\1\0\x10\x10", 8), Kind::Picture},
        {bytes("RIFF\x24\0\0\0WAVEfmt ", 16), Kind::Sound},
        {bytes("ID3\x04\0\0\0\0\x01\x7F", 10), Kind::Sound},
        // MPEG-1 layer III 128 kbit/s 44.1 kHz (417 bytes), then one with padding (418)
        {frame("\xFF\xFB\x90\x44", 417) + frame("\xFF\xFB\x92\x44", 418) + "\xFF\xFB", Kind::Sound},
        // MPEG-2.5 layer II 160 kbit/s 8 kHz, the longest frame
        {frame("\xFF\xE5\xE8\x00", 2880) + frame("\xFF\xE5\xE8\x00", 4), Kind::Sound},
        {bytes("MThd\0\0\0\x06", 8), Kind::Sound},
        {bytes("OggS\0\x02", 6), Kind::Sound},
        {bytes("fLaC\0\0\0\x22", 8), Kind::Sound},
        {bytes("FORM\0\0\0\0AIFF", 12), Kind::Sound},
        {"-----BEGIN OPENSSH PRIVATE KEY-----", Kind::Other},
        {"ssh-rsa AAAAB3NzaC1yc2E", Kind::Other},
        {"BMW cars are listed here", Kind::Other},
        {bytes("RIFF\x24\0\0\0AVI LIST", 16), Kind::Other},
        {bytes("\0\0\1\0\0\0", 6), Kind::Other},
        {"\xFF\xFB\xF0\x44", Kind::Other},             // bit rate index 15
        {frame("\xFF\xFB\x90\x44", 417), Kind::Other}, // one frame, nothing after it
        {frame("\xFF\xFB\x90\x44", 417) + "\xFF\xFA\x90\x44", Kind::Other}, // they disagree
        {frame("\xFF\xFB\x90\x44", 418) + "\xFF\xFB\x90\x44", Kind::Other}, // no chain
        {"ID3 tags are what players read", Kind::Other},
        {"fLaC is a lossless format", Kind::Other},
        {"OggS, MThd and RIFF....WAVE are file magics", Kind::Other},
        {"RIFF1234WAVEfmt is how a wave file starts", Kind::Other},
        // Text with a byte-order mark, whatever follows it
        {bytes("\xFF\xFER\0E\0G\0", 8), Kind::Other},
        {QByteArray("\xFF\xFE") + frame("\xFF\xFB\x90\x44", 417) + "\xFF\xFB\x90\x44", Kind::Other},
        {bytes("\xFE\xFF\0R\0E\0G", 8), Kind::Other},
        {"\xEF\xBB\xBFGIF89a", Kind::Other},
        {"\xFF\xF9\x90\x44", Kind::Other}, // layer 0
        {"%PDF-1.7", Kind::Other},
        {"PK\x03\x04", Kind::Other},
        {"\x7F"
         "ELF\x02\x01",
         Kind::Other},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\">", Kind::Other},
        {"", Kind::Other},
        {"\x89PN", Kind::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InlineMedia::Of(c.head.left(InlineMedia::HeadSize)), c.kind)
            << c.head.toHex().toStdString();
}

// SVG is text: it is a picture only where the page takes it for one (a file named .svg, a data:
// URL of its type) and only when its root element is svg.
TEST(InlineMedia, SvgIsAPictureOnlyWhereThePageTakesItForOne) {
    const struct {
        QByteArray head;
        bool svg;
        QByteArray type;
    } cases[] = {
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", true, "image/svg+xml"},
        {"<svg>", true, "image/svg+xml"},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- <p> -->\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD "
         "SVG 1.1//EN\" \"x.dtd\">\n<?style x?>\t<svg\nwidth=\"4\">",
         true, "image/svg+xml"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", false, ""},
        {"<html><svg>", true, ""},
        {"<svgx>", true, ""},
        {"<SVG>", true, ""},
        {"<!-- <svg> never closed", true, ""},
        {"<?xml version=\"1.0\"?><note/>", true, ""},
        {"", true, ""},
        {"GIF89a", true, "image/gif"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InlineMedia::Type(c.head, c.svg), c.type) << c.head.toStdString();
        EXPECT_EQ(InlineMedia::Of(c.head, c.svg) == InlineMedia::Kind::Picture, !c.type.isEmpty())
            << c.head.toStdString();
    }
}

class InlineFiles : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(write(key, "-----BEGIN OPENSSH PRIVATE KEY-----\n"));
        ASSERT_TRUE(write(picture, bytes("GIF89a\x01\0\x01\0", 10)));
        ASSERT_TRUE(write(sound, bytes("OggS\0\x02", 6)));
        ASSERT_TRUE(write(empty, {}));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    }

    QTemporaryDir dir;
    const QString key = dir.filePath("id_rsa");
    const QString picture = dir.filePath("key.gif");
    const QString sound = dir.filePath("ring");
    const QString empty = dir.filePath("empty.png");
    const QString folder = dir.filePath("folder.png");
    const QString pipe = dir.filePath("pipe.wav");
};

TEST_F(InlineFiles, EveryExistingLocalFileThatIsNoPictureOrSoundIsRefused) {
    const QString html =
        QStringLiteral("<body background='%1'><img src=\"%2\"><img src=%3><img src=\"%4\">"
                       "<img src=\"%5\"><img src=\"https://example.org/%1\"><img src=\"%6\">"
                       "<img src=\"%1\"><bgsound src=\"%7\">")
            .arg(key, picture, empty, folder, dir.filePath("missing.gif"), pipe, sound);
    const QList<PictureSource> sources = InlineMedia::Sources(html);
    EXPECT_EQ(sources.size(), 8);
    EXPECT_EQ(InlineMedia::Refused(sources), (QStringList{empty, folder, pipe, key}));
    EXPECT_EQ(InlineMedia::Unreadable(sources), QStringList{dir.filePath("missing.gif")});
    const QString pasted = u"data:text/plain;base64,"_qs + QByteArray("not a picture").toBase64();
    EXPECT_EQ(InlineMedia::Refused(InlineMedia::Sources(u"<img src=\"%1\">"_qs.arg(pasted))),
              QStringList{PictureSource::Of(pasted).Name()});
    EXPECT_TRUE(
        InlineMedia::Refused(
            InlineMedia::Sources(u"<img src=\"%1\"><bgsound src=%2>"_qs.arg(picture, sound)))
            .isEmpty());
}

// A file that changes into something else after the check still does not go out.
TEST_F(InlineFiles, TheWriterStopsAtAnInlineFileThatIsNoPictureOrSound) {
    for (const QString& path : {key, empty}) {
        Message msg;
        msg.MsgType(qpxHTML);
        msg.Content(u"<img src=\"%1\">"_qs.arg(path));
        QByteArray out;
        MimeWriter writer(
            msg,
            [&out](const QByteArray& data) {
                out += data;
                return true;
            },
            [](int) {});
        EXPECT_FALSE(writer.Write());
        EXPECT_FALSE(out.contains("PRIVATE KEY"));
        EXPECT_FALSE(out.contains(QByteArray("-----BEGIN OPENSSH PRIVATE KEY-----\n").toBase64()));
    }
}

TEST_F(InlineFiles, SendMsgRefusesBeforeTheServerSeesAnything) {
    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    SMTP smtp;
    Message msg;
    msg.SenderAddress("me@example.org");
    auto to = std::make_shared<Contact>();
    to->EmailAddr("ann@example.org");
    msg.Receivers()->Add(to);
    msg.MsgType(qpxHTML);
    const QString missing = dir.filePath("gone pic.gif");
    for (const auto& [reference, named] :
         {std::pair{key, key},
          std::pair{QString(u"file://localhost"_qs + QString(missing).replace(u' ', u"%20"_qs)),
                    missing}}) {
        msg.Content(u"<p>hi</p><img src=\"%1\" style=\"display:none\">"_qs.arg(reference));
        smtp.Connect("127.0.0.1", server.port());
        ASSERT_EQ(smtp.State(), qpxConnected);
        EXPECT_FALSE(smtp.SendMsg(msg));
        EXPECT_EQ(smtp.ErrCode(), qpxIOErr);
        EXPECT_TRUE(smtp.ErrDesc().contains(named)) << smtp.ErrDesc().toStdString();
        smtp.Disconnect();
    }
    EXPECT_TRUE(server.messages().isEmpty());
}

} // namespace
