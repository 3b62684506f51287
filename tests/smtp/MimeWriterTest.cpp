/*
 * Tests the MIME writer and the HTML resource scanner by building Message objects and checking the
 * bytes they produce. Header lines come from MimeWriter::Header with a fixed time, and whole
 * messages from MimeWriter::Write, whose sink callback gathers every chunk and whose step callback
 * reports ids. Most results are checked twice: once as raw bytes and once as the JSON tree that
 * Peers::MimeReader parses, with headers, addresses, defects and parts. Charset output is decoded
 * by a Python process, and inline parts are read through Peers::MimeCrossCheck. The HtmlResources
 * tests check which references TakePictures, TakeBackground and TakeSound take and how each
 * rewrites the HTML passed to it.
 */
#include "smtp/MimeWriter.h"
#include "smtp/HtmlResources.h"
#include "tests/support/peers/MimeCrossCheck.h"
#include "tests/support/peers/MimeReader.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <sys/stat.h>

using namespace Qpx;

namespace {

// Builds a shared contact from a display name and an address; the tests pass blank, hostile or
// non-ASCII values through it unchanged.
std::shared_ptr<Contact> contact(const QString& name, const QString& address) {
    auto c = std::make_shared<Contact>();
    c->DispName(name);
    c->EmailAddr(address);
    return c;
}

// Renders the header at a fixed instant, so the Date line is always the same. QTimeZone(3600) is
// an offset of 3600 seconds east, which prints as +0100. The header is split at LF only, so each
// returned line still ends with its CR.
QList<QByteArray> headerLines(Message& msg) {
    const QDateTime now(QDate(2026, 12, 13), QTime(9, 5, 7), QTimeZone(3600));
    return MimeWriter::Header(msg, now).split('\n');
}

// Returns the first line that starts with head, or an empty array when none does. The tests rely
// on that empty result to show a header line is absent.
QByteArray lineStarting(const QList<QByteArray>& lines, const QByteArray& head) {
    for (const QByteArray& line : lines) {
        if (line.startsWith(head))
            return line.chopped(1); // without the CR
    }
    // An empty result stands for "no such line", not for an empty line.
    return {};
}

// The whole message as the writer sends it.
QByteArray written(Message& msg, QList<int>* steps = nullptr) {
    // Every chunk the writer hands to the sink is appended here in order, so out is the exact byte
    // stream.
    QByteArray out;
    MimeWriter writer(
        msg,
        [&out](const QByteArray& data) {
            out += data;
            // Returning true tells the writer the chunk was taken, so writing continues.
            return true;
        },
        [steps](int id) {
            // Step ids are recorded only when the caller asked for them. Passing nullptr ignores
            // them.
            if (steps)
                steps->append(id);
        });
    // A failed Write is reported as a test failure, but the bytes written so far are still
    // returned.
    EXPECT_TRUE(writer.Write());
    return out;
}

} // namespace

TEST(MimeHeader, LinesOfAPlainMessage) {
    Message msg;
    msg.CustomSender(contact("Sender", "s@example.org"));
    msg.Receivers()->Add(contact("   ", "anna@example.org"));
    msg.BCC()->Add(contact("Hidden", "h@example.org"));
    msg.Subject("Hi");
    const QList<QByteArray> lines = headerLines(msg);

    EXPECT_EQ(lineStarting(lines, "From: "), "From: \"Sender\" <s@example.org>");
    // The name is blank, so the expected display name falls back to the part of the address before
    // the @.
    EXPECT_EQ(lineStarting(lines, "To: "), "To: \"anna\" <anna@example.org>");
    EXPECT_EQ(lineStarting(lines, "Date: "), "Date: Sun, 13 Dec 2026 09:05:07 +0100");
    EXPECT_EQ(lineStarting(lines, "Subject: "), "Subject: =?UTF-8?B?SGk=?=");
    EXPECT_EQ(lineStarting(lines, "X-Priority: "), "X-Priority: 3");
    EXPECT_EQ(lineStarting(lines, "X-Mailer: "), "X-Mailer: Zelo SMTP Component");
    // Without a CC list, ReplyTo or Receipt, these optional lines must not appear at all.
    EXPECT_TRUE(lineStarting(lines, "Cc: ").isEmpty());
    EXPECT_TRUE(lineStarting(lines, "Reply-To: ").isEmpty());
    EXPECT_TRUE(lineStarting(lines, "Disposition-Notification-To: ").isEmpty());
    // The test expects Bcc recipients to be left out of every header line.
    EXPECT_FALSE(MimeWriter::Header(msg, QDateTime::currentDateTime()).contains("h@example.org"));
    // The multipart boundary is folded onto a tab-indented continuation line.
    EXPECT_TRUE(MimeWriter::Header(msg, QDateTime::currentDateTime())
                    .contains("Content-Type: multipart/mixed;\r\n\tboundary="
                              "\"====000ZeloSMTPCSeparator====\"\r\n"));
}

TEST(MimeHeader, OptionalLinesAndFallbacks) {
    Message msg;
    msg.CustomSender(contact("", "me@example.org"));
    // A subject of only spaces counts as empty, so no Subject line is expected.
    msg.Subject("   ");
    // A DateTime string set by the user replaces the formatted date and goes out verbatim.
    msg.DateTime("whatever the user typed");
    msg.Receipt(true);
    const QList<QByteArray> lines = headerLines(msg);
    // Without To recipients, the writer is expected to emit the group form so the message still
    // has a To line.
    EXPECT_EQ(lineStarting(lines, "To: "), "To: undisclosed-recipients:;");
    EXPECT_TRUE(lineStarting(lines, "Subject: ").isEmpty());
    EXPECT_EQ(lineStarting(lines, "Date: "), "Date: whatever the user typed");
    // With an empty sender name, the receipt address takes its name from the address, as the To
    // line does.
    EXPECT_EQ(lineStarting(lines, "Disposition-Notification-To: "),
              "Disposition-Notification-To: \"me\" <me@example.org>");
}

TEST(MimeHeader, EveryMessageHasItsOwnMessageId) {
    Message msg;
    // The same message is rendered twice, so any difference between a and b can only come from the
    // writer.
    const QByteArray a = lineStarting(headerLines(msg), "Message-ID: ");
    const QByteArray b = lineStarting(headerLines(msg), "Message-ID: ");
    // The pattern asks for one @ inside angle brackets, with no spaces and no brackets inside.
    EXPECT_TRUE(QRegularExpression("^Message-ID: <[^<>@\\s]+@[^<>@\\s]+>$")
                    .match(QString::fromLatin1(a))
                    .hasMatch())
        << a.constData();
    EXPECT_NE(a, b);
}

TEST(MimeHeader, NoRawLineBreakReachesAHeader) {
    Message msg;
    // Each field carries CR and LF followed by text shaped like another header. If it went out
    // raw, it would begin a new header line.
    msg.CustomSender(contact("Evil\r\nBcc: x@evil.org", "s@example.org\r\nX-Injected: 1"));
    msg.ReplyTo(contact("R", "r@example.org\nX-Injected: 2"));
    msg.Receivers()->Add(contact("Line\nbreak", "t@example.org"));
    msg.DateTime("Mon\r\nX-Injected: 3");
    msg.Priority("3\r\nX-Injected: 4");
    msg.Subject("Sub\r\nX-Injected: 5");
    const QByteArray header = MimeWriter::Header(msg, QDateTime::currentDateTime());
    for (const QByteArray& line : header.split('\n')) {
        EXPECT_FALSE(line.startsWith("X-Injected") || line.startsWith("Bcc")) << line.constData();
        // Only the empty piece after the final LF may lack a CR. Every other piece must hold
        // exactly one CR, so no bare CR or LF is left inside a field.
        EXPECT_EQ(line.count('\r'), line.isEmpty() ? 0 : 1) << line.constData();
    }
    const QJsonObject parsed = Peers::MimeReader::readBytes(written(msg));
    // The CR and the LF are each expected to become one space, which is why two spaces stand
    // before the injected text.
    EXPECT_EQ(parsed["headers"]["subject"].toString(), "Sub  X-Injected: 5");
    // The single LF in the name became one space.
    EXPECT_EQ(parsed["addresses"]["to"][0]["name"].toString(), "Line break");
    // a broken address leaves its contact out; its name alone cannot make a header
    EXPECT_FALSE(parsed["headers"].toObject().contains("from"));
}

// The names cover quotes, a backslash, a comma, CJK text with an emoji, and accented letters. Each
// must survive encoding and come back from the parser as typed.
TEST(MimeHeader, DisplayNamesReachTheParserIntact) {
    Message msg;
    msg.CustomSender(contact("Jörg Müller", "j@example.org"));
    msg.Receivers()->Add(contact("Anna \"Q\" Smith \\ Co", "anna@example.org"));
    msg.Receivers()->Add(contact("Doe, John", "john@example.org"));
    msg.Receivers()->Add(contact("名前 😀", "n@example.org"));
    msg.Receivers()->Add(contact("", "noat.example.org")); // left out of the line
    msg.CC()->Add(contact("Café", "cc@example.org"));
    const QJsonObject parsed = Peers::MimeReader::readBytes(written(msg));
    ASSERT_FALSE(parsed.isEmpty());
    // The parser must report no defects, so the header encoding is expected to parse cleanly.
    EXPECT_TRUE(parsed["defects"].toArray().isEmpty()) << parsed["defects"].toArray().size();
    EXPECT_EQ(parsed["addresses"]["from"][0]["name"].toString(), "Jörg Müller");
    const QJsonArray to = parsed["addresses"]["to"].toArray();
    // Four receivers were added, but the one whose address has no @ is dropped, leaving three.
    ASSERT_EQ(to.size(), 3);
    EXPECT_EQ(to[0]["name"].toString(), "Anna \"Q\" Smith \\ Co");
    // The comma in the name must not split the entry, so the address still pairs with it.
    EXPECT_EQ(to[1]["name"].toString(), "Doe, John");
    EXPECT_EQ(to[1]["addr"].toString(), "john@example.org");
    EXPECT_EQ(to[2]["name"].toString(), "名前 😀");
    EXPECT_EQ(parsed["addresses"]["cc"][0]["name"].toString(), "Café");
}

TEST(MimeHeader, LongLinesAreFoldedAndStillRead) {
    Message msg;
    QString subject;
    // 400 repetitions of an eight-character chunk, with a four-byte emoji in each, force the
    // subject to be split across many encoded words and folded lines.
    for (int i = 0; i < 400; ++i)
        subject += QStringLiteral("Grüße😀 ");
    msg.Subject(subject);
    for (int i = 0; i < 60; ++i)
        msg.Receivers()->Add(contact(QStringLiteral("Empfänger Nummer %1").arg(i),
                                     QStringLiteral("r%1@example.org").arg(i)));
    auto attach = std::make_shared<Attach>();
    // The 300 non-ASCII letters in the name make the filename parameter too long for one line.
    attach->FileName(QString(300, QChar(0x00E4)) + ".txt");
    attach->FullName(QStringLiteral(CORVIMO_TEST_DATA_DIR "/pixel.gif"));
    msg.Attachs()->Add(attach);

    const QByteArray data = written(msg);
    for (const QByteArray& line : data.split('\n'))
        EXPECT_LE(line.size(), 999) << line.left(60).constData();
    const QJsonObject parsed = Peers::MimeReader::readBytes(data);
    EXPECT_EQ(parsed["headers"]["subject"].toString(), subject);
    EXPECT_EQ(parsed["addresses"]["to"].toArray().size(), 60);
    EXPECT_EQ(parsed["addresses"]["to"][59]["name"].toString(), "Empfänger Nummer 59");
    // The attachment is the last part, and its long name must come back whole after folding.
    EXPECT_EQ(Peers::MimeReader::parts(parsed).last()["filename"].toString(), attach->FileName());
}

TEST(MimeHeader, ShortTextKeepsOneEncodedWord) {
    Message msg;
    msg.Subject(QString(40, QChar('x')));
    const QByteArray line = lineStarting(headerLines(msg), "Subject: ");
    // The 40 ASCII bytes encode to 56 base64 characters. Adding the 10-character prefix and the
    // 2-character suffix gives 68, which fits the 75-character limit, so one encoded word is
    // expected.
    EXPECT_EQ(line.count("=?UTF-8?B?"), 1);
}

TEST(MimeBody, PlainMessageLayoutAndSteps) {
    Message msg;
    msg.Content("Hello");
    QList<int> steps;
    const QByteArray data = written(msg, &steps);
    // The test pins the exact sequence of step ids reported for a plain text message with no
    // attachments.
    EXPECT_EQ(steps, (QList<int>{3, 4, 8, 9, 10, 11, 12}));
    // The body comes after the header's blank line and a preamble. The text part is labelled UTF-8
    // and carried as base64.
    EXPECT_TRUE(data.contains("\r\n\r\nThis is a multi-part message in MIME format.\r\n\r\n"
                              "--====000ZeloSMTPCSeparator====\r\n"
                              "Content-Type: text/plain; charset=\"UTF-8\"\r\n"
                              "Content-Transfer-Encoding: base64\r\n\r\nSGVsbG8=\r\n"));
    // The message ends with the closing delimiter and no trailing CRLF, which is why
    // expectWellFormed accepts a line ending in "--".
    EXPECT_TRUE(data.endsWith("\r\n\r\n\r\n--====000ZeloSMTPCSeparator====--"));
}

// Whatever the page shows and nothing here can read stops the message where its part would
// begin: never an empty part. A pipe or a device is never opened either.
TEST(MimeBody, AnInlineSourceThatCannotBeReadStopsTheMessage) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.gif");
    // A named pipe would block a plain open, so it stands in for a source that must never be
    // opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct {
        QString html;
        QString named;
    } cases[] = {
        {"<img src=\"/no/such/picture.gif\">", "/no/such/picture.gif"},
        {"<img src=\"file://server/share/p.gif\">", "file://server/share/p.gif"},
        {"<img src=\"data:image/gif;base64,R0lG*\">", "data:image/gif;base64,R0lG*"},
        {"<body background=\"" + pipe + "\">", pipe},
        {"<bgsound src=\"/dev/urandom\">", "/dev/urandom"},
    };
    for (const auto& c : cases) {
        Message msg;
        msg.MsgType(qpxHTML);
        msg.Content(c.html);
        QByteArray out;
        MimeWriter writer(
            msg,
            [&out](const QByteArray& data) {
                out += data;
                return true;
            },
            [](int) {});
        EXPECT_FALSE(writer.Write()) << c.html.toStdString();
        // The failure message names the reference exactly as the HTML wrote it.
        EXPECT_EQ(writer.Failure(), c.named + ": cannot be read");
        // No Content-ID in the output shows that writing stopped before the inline part's header
        // went out.
        EXPECT_FALSE(out.contains("Content-ID:")) << c.html.toStdString();
    }
}

// A file still being written travels as it stood when its part began: the writer is between
// two reads of it whenever the socket takes data, so that is when the file changes here.
TEST(MimeBody, AFileThatChangesWhileSentIsSentAsItBeganOrRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.bin");
    // 1000003 is one more than a multiple of 3, so its base64 ends in "==". It is 1333340
    // characters long: 17543 full lines of 76 and a last line of 72.
    QByteArray start(1000003, Qt::Uninitialized);
    for (qsizetype i = 0; i < start.size(); ++i)
        start[i] = char(i * 7 % 251);
    // The same file is sent twice: once while it grows by 300000 bytes mid-send, and once while it
    // is cut to 100000 bytes.
    for (const bool grows : {true, false}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(start), start.size());
        file.close();
        Message msg;
        msg.Content("See the log.");
        // Item indexes start at 1, so Item(1) is the attachment just added.
        msg.Attachs()->Add();
        msg.Attachs()->Item(1)->FileName("log.bin");
        msg.Attachs()->Item(1)->FullName(path);
        QByteArray out;
        MimeWriter writer(
            msg,
            [&](const QByteArray& data) {
                // out is empty only on the first call, so the file is changed exactly once, when
                // the sink receives its first chunk.
                if (out.isEmpty()) {
                    QFile changed(path);
                    EXPECT_TRUE(changed.open(QIODevice::ReadWrite));
                    if (grows)
                        changed.seek(changed.size()), changed.write(QByteArray(300000, 'x'));
                    else
                        changed.resize(100000);
                }
                out += data;
                return true;
            },
            [](int) {});
        // When the file shrinks, the test expects Write to fail with a message that names the path
        // and says the file changed.
        if (!grows) {
            EXPECT_FALSE(writer.Write());
            EXPECT_TRUE(writer.Failure().startsWith(path + ": ")) << writer.Failure().toStdString();
            EXPECT_TRUE(writer.Failure().contains("changed")) << writer.Failure().toStdString();
            continue;
        }
        ASSERT_TRUE(writer.Write()) << writer.Failure().toStdString();
        const qsizetype disposition = out.indexOf("Content-Disposition: attachment");
        ASSERT_GT(disposition, 0);
        // The attachment is the last part, so its base64 runs from the blank line after its
        // headers to the blank line before the closing delimiter.
        const qsizetype bodyStart = out.indexOf("\r\n\r\n", disposition) + 4;
        const QByteArray body =
            out.mid(bodyStart, out.indexOf("\r\n\r\n\r\n--", bodyStart) - bodyStart);
        const QList<QByteArray> lines = body.split('\n');
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            // Every line but the last is exactly 76 characters followed by the CR, and none
            // carries padding.
            EXPECT_EQ(lines[i].size(), 77) << "line " << i; // 76 and the CR
            EXPECT_FALSE(lines[i].contains('=')) << "line " << i;
        }
        EXPECT_TRUE(lines.last().endsWith("=="));
        EXPECT_FALSE(lines.last().chopped(2).contains('='));
        // Decoding must give back the 1000003 bytes the file held at the start, without the 300000
        // bytes appended mid-send.
        EXPECT_EQ(QByteArray::fromBase64(body), start);
        const QJsonObject parsed = Peers::MimeReader::readBytes(out);
        EXPECT_TRUE(parsed["defects"].toArray().isEmpty());
        const QList<QJsonObject> parts = Peers::MimeReader::parts(parsed);
        // Three parts are expected, with the attachment at index 2. Its decoded size must match
        // the file as it began.
        ASSERT_EQ(parts.size(), 3);
        EXPECT_EQ(parts[2]["size"].toInt(), start.size());
    }
}

TEST(MimeBody, BytesFollowTheCharsetTheyAreLabelledWith) {
    struct Case {
        const char* charset;
        QString content;
        const char* label;
        QByteArray bytes;
    };
    // Each row gives the charset asked for, the text, the label the writer is expected to write,
    // and the exact bytes expected. Where the set cannot hold the text, or the label is not
    // expected to be kept, the expected label is UTF-8 and the bytes are UTF-8.
    const Case cases[] = {
        {"iso-8859-1", QStringLiteral("Grüße"), "iso-8859-1",
         QByteArray("Gr\xFC\xDF"
                    "e")},
        {"", QStringLiteral("Grüße"), "UTF-8",
         QByteArray("Gr\xC3\xBC\xC3\x9F"
                    "e")},
        {"no-such-set", QStringLiteral("ä"), "UTF-8", QByteArray("\xC3\xA4")},
        {"iso-8859-1", QStringLiteral("€ 5"), "UTF-8", QByteArray("\xE2\x82\xAC 5")},
        {"windows-1252", QStringLiteral("€ 5"), "windows-1252", QByteArray("\x80 5")},
        // A reader that composes the letter and its mark reads the same text.
        {"windows-1258", QStringLiteral("Viê\u0323t"), "windows-1258", QByteArray("Vi\xEA\xF2t")},
        {"windows-1255", QStringLiteral("שלום"), "windows-1255", QByteArray("\xF9\xEC\xE5\xED")},
        {"windows-874", QStringLiteral("สวัสดี"), "TIS-620", QByteArray("\xCA\xC7\xD1\xCA\xB4\xD5")},
        {"gb2312", QStringLiteral("中文"), "gb2312", QByteArray("\xD6\xD0\xCE\xC4")},
        {"big5", QStringLiteral("中文"), "big5", QByteArray("\xA4\xA4\xA4\xE5")},
        // Vendor additions that ICU writes under the standard name; a strict reader refuses them
        // or reads other characters.
        {"shift_jis", QStringLiteral("日本"), "shift_jis", QByteArray("\x93\xFA\x96\x7B")},
        {"shift_jis", QStringLiteral("①"), "UTF-8", QByteArray("\xE2\x91\xA0")},
        {"shift_jis", QStringLiteral("Ⅲ"), "UTF-8", QByteArray("\xE2\x85\xA2")},
        {"shift_jis", QStringLiteral("㈱"), "UTF-8", QByteArray("\xE3\x88\xB1")},
        {"shift_jis", QStringLiteral("髙"), "UTF-8", QByteArray("\xE9\xAB\x99")},
        {"shift_jis", QStringLiteral("～"), "UTF-8", QByteArray("\xEF\xBD\x9E")},
        {"euc-jp", QStringLiteral("①"), "UTF-8", QByteArray("\xE2\x91\xA0")},
        // code page 950's euro sign and ETEN's rows, which Python's big5 cannot decode
        {"big5", QStringLiteral("中文 €"), "UTF-8", QStringLiteral("中文 €").toUtf8()},
        {"big5", QStringLiteral("碁 ╔═╗"), "UTF-8", QStringLiteral("碁 ╔═╗").toUtf8()},
        {"big5", QStringLiteral("中文 。"), "big5", QByteArray("\xA4\xA4\xA4\xE5 \xA1\x43")},
        // What our converters and the C library read back but Python or the WHATWG decoders read
        // otherwise: big5's "‧" (Python: "•") and ETEN's kana in the private use area, EUC-KR's
        // Hangul filler, the characters GB18030's editions map apart, GBK's euro sign.
        {"big5", QStringLiteral("中‧文"), "UTF-8", QStringLiteral("中‧文").toUtf8()},
        {"big5", QStringLiteral("中～文"), "UTF-8", QStringLiteral("中～文").toUtf8()},
        {"big5", QStringLiteral("中\uF6B1"), "UTF-8", QStringLiteral("中\uF6B1").toUtf8()},
        {"big5", QStringLiteral("中\u0080"), "UTF-8", QStringLiteral("中\u0080").toUtf8()},
        {"euc-kr", QStringLiteral("한\u3164국"), "UTF-8", QStringLiteral("한\u3164국").toUtf8()},
        {"ks_c_5601-1987", QStringLiteral("ㅤ"), "UTF-8", QStringLiteral("ㅤ").toUtf8()},
        {"gb18030", QStringLiteral("中ḿ"), "UTF-8", QStringLiteral("中ḿ").toUtf8()},
        {"gb18030", QStringLiteral("中\uE5E5"), "UTF-8", QStringLiteral("中\uE5E5").toUtf8()},
        {"gb18030", QStringLiteral("中︐"), "UTF-8", QStringLiteral("中︐").toUtf8()},
        {"gb18030", QStringLiteral("中\u9FB4"), "UTF-8", QStringLiteral("中\u9FB4").toUtf8()},
        {"gb18030", QStringLiteral("中文 𠀀"), "gb18030",
         QByteArray("\xD6\xD0\xCE\xC4 \x95\x32\x82\x36")},
        {"gbk", QStringLiteral("中 €"), "UTF-8", QStringLiteral("中 €").toUtf8()},
        {"euc-kr", QStringLiteral("한국 ㄱ"), "euc-kr", QByteArray("\xC7\xD1\xB1\xB9 \xA4\xA1")},
        {"gb2312", QStringLiteral("ⅰ"), "UTF-8", QByteArray("\xE2\x85\xB0")},
        {"iso-2022-jp", QStringLiteral("①"), "UTF-8", QByteArray("\xE2\x91\xA0")},
        {"iso-2022-jp", QStringLiteral("日本"), "iso-2022-jp", QByteArray("\x1B$BF|K\\\x1B(B")},
        // Windows labels that readers on the C library or Python do not know.
        {"ks_c_5601-1987", QStringLiteral("한국"), "EUC-KR", QByteArray("\xC7\xD1\xB1\xB9")},
        {"ks_c_5601-1987", QStringLiteral("갂"), "UTF-8", QByteArray("\xEA\xB0\x82")},
        {"windows-874", QStringLiteral("ไทย €"), "UTF-8", QStringLiteral("ไทย €").toUtf8()},
        {"hz-gb-2312", QStringLiteral("中文"), "UTF-8", QStringLiteral("中文").toUtf8()},
        {"utf-8", QStringLiteral("a\0b\0"), "utf-8", QByteArray("ab")},
    };
    for (const Case& c : cases) {
        Message msg;
        msg.CharSet(c.charset);
        msg.Content(c.content);
        QString label;
        // BodyBytes returns the encoded body and writes the label it chose into label.
        EXPECT_EQ(MimeWriter::BodyBytes(msg, label), c.bytes) << c.charset;
        EXPECT_EQ(label, c.label) << c.charset;
    }
}

// Every character of the basic plane that a body keeps in Big5, EUC-KR or GB18030, between
// words, is read back by Python's codec as typed, and the words after it too.
TEST(MimeBody, EveryCharacterKeptInACjkSetIsReadBackByPython) {
    QByteArray lines;
    // Each character from U+0080 to U+FFFF is placed between two words, for each of the three
    // sets. Surrogate code units are skipped because they are not characters on their own.
    for (const char* charset : {"big5", "euc-kr", "gb18030"}) {
        for (char32_t code = 0x80; code < 0x10000; ++code) {
            if (QChar::isSurrogate(code))
                continue;
            Message msg;
            msg.CharSet(charset);
            msg.Content(QStringLiteral("ab ") + QChar(code) + QStringLiteral(" cd"));
            QString label;
            const QByteArray bytes = MimeWriter::BodyBytes(msg, label);
            // Only bodies the writer kept in the requested set are checked. Anything that fell
            // back to UTF-8 is not that set's concern.
            if (label == QLatin1String(charset))
                lines += QByteArray(charset) + ' ' + QByteArray::number(uint(code), 16) + ' ' +
                         bytes.toHex() + '\n';
        }
    }
    // More than 30000 kept characters guards against a check that passes only because almost
    // everything fell back to UTF-8.
    ASSERT_GT(lines.count('\n'), 30000);
    QProcess python;
    // Python's errors go straight to the test log, while its standard output carries only the
    // mismatches.
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The script prints the charset and the code of every body that fails to decode, or decodes to
    // different text. An empty output therefore means that every character and the words after it
    // came back as typed.
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), QStringLiteral("import sys\n"
                                              "for line in sys.stdin:\n"
                                              "    charset, code, data = line.split()\n"
                                              "    text = 'ab ' + chr(int(code, 16)) + ' cd'\n"
                                              "    try:\n"
                                              "        read = bytes.fromhex(data).decode(charset)\n"
                                              "    except UnicodeDecodeError:\n"
                                              "        read = None\n"
                                              "    if read != text:\n"
                                              "        print(charset, code)\n")});
    ASSERT_TRUE(python.waitForStarted());
    python.write(lines);
    python.closeWriteChannel();
    // Decoding tens of thousands of lines can take a while, so the wait is two minutes.
    ASSERT_TRUE(python.waitForFinished(120000));
    ASSERT_EQ(python.exitCode(), 0);
    EXPECT_EQ(python.readAllStandardOutput(), QByteArray());
}

TEST(MimeBody, Base64LinesBreakAfterEvery76Characters) {
    // 57 bytes encode to exactly 76 characters, which fills one line with no break.
    EXPECT_EQ(MimeWriter::Base64Lines(QByteArray(57, 'a')).size(), 76);
    EXPECT_EQ(MimeWriter::Base64Lines(QByteArray(57, 'a')).count("\r\n"), 0);
    // 58 bytes give 80 characters, so a break is expected right after character 76.
    EXPECT_EQ(MimeWriter::Base64Lines(QByteArray(58, 'a')).indexOf("\r\n"), 76);
    EXPECT_TRUE(MimeWriter::Base64Lines(QByteArray(114, 'a')).endsWith("\r\n"));
    // 114 bytes give 152 characters, two full lines, and each line is followed by CRLF.
    EXPECT_EQ(MimeWriter::Base64Lines(QByteArray(114, 'a')).count("\r\n"), 2);
}

// Files around the line and around the blocks the writer reads (116,736 bytes) are laid out as
// one whole encoding would be, and Python reads back every byte.
TEST(MimeBody, AttachmentsAroundLinesAndReadBlocksKeepTheirLayout) {
    // 57 times 2048 is 116736 bytes, which encodes to exactly 2048 lines of 76. The sizes sit just
    // around one line and around one and two of these blocks.
    const qsizetype block = 57 * 2048;
    const qsizetype sizes[] = {
        1, 2, 56, 57, 58, 114, block - 1, block, block + 1, block + 2, 2 * block + 58};
    QTemporaryDir dir;
    Message msg;
    msg.Content("Files.");
    QList<QByteArray> files;
    for (const qsizetype size : sizes) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char((i * 131 + size) % 256);
        const QString name = QStringLiteral("f%1.bin").arg(size);
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), size);
        file.close();
        msg.Attachs()->Add();
        // Count() is the index of the attachment just added, because items are numbered from 1.
        msg.Attachs()->Item(msg.Attachs()->Count())->FileName(name);
        msg.Attachs()->Item(msg.Attachs()->Count())->FullName(file.fileName());
        files << bytes;
    }
    const QByteArray out = written(msg);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QByteArray base64 = files[i].toBase64();
        QByteArray expected;
        // Expected layout: a full 76-character chunk is followed by CRLF only when the whole
        // encoding is longer than one line. So a 57-byte file is one bare line, a 58-byte file is
        // 76 characters, CRLF, then 4 characters, and a 114-byte file has CRLF after both of its
        // lines.
        for (qsizetype at = 0; at < base64.size(); at += 76) {
            expected += base64.mid(at, 76);
            if (base64.size() > 76 && at + 76 <= base64.size())
                expected += "\r\n";
        }
        const QByteArray head = "filename=\"f" + QByteArray::number(sizes[i]) + ".bin\"\r\n\r\n";
        const qsizetype start = out.indexOf(head);
        ASSERT_GT(start, 0) << sizes[i];
        // The part's CR LF, then the next delimiter or the blank line before the last.
        const QByteArray rest = out.mid(start + head.size());
        EXPECT_TRUE(rest.startsWith(QByteArray(expected + "\r\n\r\n--")) ||
                    rest.startsWith(QByteArray(expected + "\r\n\r\n\r\n--")))
            << sizes[i];
    }
    const QJsonObject parsed = Peers::MimeReader::readBytes(out);
    EXPECT_TRUE(parsed["defects"].toArray().isEmpty());
    const QList<QJsonObject> parts = Peers::MimeReader::parts(parsed);
    // The files come after two entries that are not attachments, in the order they were added, so
    // file i is part i + 2.
    ASSERT_EQ(parts.size(), files.size() + 2);
    for (qsizetype i = 0; i < files.size(); ++i) {
        EXPECT_EQ(parts[i + 2]["sha256"].toString(),
                  QString::fromLatin1(
                      QCryptographicHash::hash(files[i], QCryptographicHash::Sha256).toHex()))
            << sizes[i];
    }
}

namespace {

// Collects each source's Reference, the text as the HTML wrote it, so a test can compare all of
// them with one list.
QStringList References(const QList<Qpx::PictureSource>& sources) {
    QStringList references;
    for (const Qpx::PictureSource& source : sources)
        references << source.Reference();
    return references;
}

QString Reference(const std::optional<Qpx::PictureSource>& source) {
    // Returns an empty string when nothing was taken, so a case can compare against "".
    return source ? source->Reference() : QString();
}

} // namespace

// The pictures and the sound an HTML body shows travel inline beside it in one related part,
// each as the type its bytes are, named after its file, under the Content-ID the HTML names; a
// strict reader, ripMIME and mutt read them alike, and none is an attachment named "f".
TEST(MimeBody, InlinePartsAreTheTypeTheyAreNamedAfterTheirFiles) {
    QTemporaryDir dir;
    // Writes the bytes into the temporary directory and returns them, so each expected row both
    // creates its file and keeps its contents.
    const auto file = [&dir](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return bytes;
    };
    // The GIF header holds NUL bytes, so its length of 10 is given explicitly.
    const QByteArray gif = QByteArray("GIF89a\x01\0\x01\0", 10) + "data";
    const struct {
        const char* id;
        const char* type;
        QString filename;
        QByteArray bytes;
    } expected[] = {
        {"DEDODOVAVAVUVAZID00", "image/png", "p1.png", file("p1.png", "\x89PNG\r\n\x1a\nred")},
        {"DEDODOVAVAVUVAZID01", "image/jpeg", QStringLiteral("caf\u00E9 photo"),
         file(QStringLiteral("caf\u00E9 photo"), "\xFF\xD8\xFF\xE0jpeg")},
        {"DEDODOVAVAVUVAZID02", "image/gif", "", gif},
        {"QPXBACKGROUNDPICTURE", "image/gif", "bg.gif", file("bg.gif", "GIF87a back")},
        {"QPXBACKGROUNDSOUND", "audio/wav", "ring.wav",
         file("ring.wav", QByteArray("RIFF\x24\0\0\0WAVE", 12) + "fmt sound")},
    };
    Message msg;
    msg.MsgType(qpxHTML);
    msg.Subject("Pictures");
    // The base href points into the temporary directory, so the relative sources resolve to the
    // files written above. The entity in the second source must be decoded to find the file.
    msg.Content(QStringLiteral("<html><head><base href=\"%1/\"></head><body background=bg.gif>"
                               "<img src=p1.png><img src=\"caf&eacute; photo\">"
                               "<img src=\"data:image/gif;base64,%2\"><bgsound src=ring.wav>"
                               "</body></html>")
                    .arg(dir.path(), QString::fromLatin1(gif.toBase64())));
    msg.Attachs()->Add();
    msg.Attachs()->Item(1)->FileName("report.gif");
    msg.Attachs()->Item(1)->FullName(QStringLiteral(CORVIMO_TEST_DATA_DIR "/pixel.gif"));
    const QByteArray out = written(msg);

    const QJsonObject tree = Peers::MimeReader::readBytes(out);
    EXPECT_TRUE(tree["defects"].toArray().isEmpty());
    const QJsonArray top = tree["body"]["parts"].toArray();
    // The top level is expected to hold two parts: a related part with the HTML and its five
    // inline parts, then the one attachment.
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]["content_type"].toString(), "multipart/related");
    EXPECT_EQ(top[0]["parts"].toArray().size(), 6);
    EXPECT_EQ(top[0]["parts"][0]["content_type"].toString(), "text/html");
    EXPECT_EQ(top[1]["disposition"].toString(), "attachment");

    QFile saved(dir.filePath("message.eml"));
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly) && saved.write(out) == out.size());
    saved.close();
    const Peers::MimeCrossCheck read = Peers::MimeCrossCheck::Read(saved.fileName());
    ASSERT_TRUE(read.Error.isEmpty()) << read.Error.toStdString();
    // No part may be named "f".
    EXPECT_TRUE(read.Named("f").isEmpty());
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        // Parts are looked up by Content-ID, which carries angle brackets on the wire.
        const QJsonObject part = read.WithId(u'<' + QLatin1String(e.id) + u'>');
        ASSERT_FALSE(part.isEmpty());
        EXPECT_EQ(part["content_type"].toString(), QLatin1String(e.type));
        EXPECT_EQ(part["filename"].toString(), e.filename);
        EXPECT_EQ(part["disposition"].toString(), "inline");
        EXPECT_EQ(part["sha256"].toString(),
                  QString::fromLatin1(
                      QCryptographicHash::hash(e.bytes, QCryptographicHash::Sha256).toHex()));
    }
}

TEST(HtmlResources, PicturesBecomeContentIds) {
    struct Case {
        const char* html;
        const char* rewritten;
        QStringList paths;
    };
    const Case cases[] = {
        {R"(<img src="a.gif"><IMG alt="x" SRC="b.png">)",
         R"(<img src=cid:DEDODOVAVAVUVAZID00><IMG alt="x" SRC=cid:DEDODOVAVAVUVAZID01>)",
         {"a.gif", "b.png"}},
        {R"(<img src="a.gif"><img src="http://h/x.gif"><img src="b.gif">)",
         R"(<img src=cid:DEDODOVAVAVUVAZID00><img src="http://h/x.gif"><img src=cid:DEDODOVAVAVUVAZID01>)",
         {"a.gif", "b.gif"}},
        {R"(<img src="https://h/x"><img src="//h/x"><img src="cid:k"><img src=" ">)",
         R"(<img src="https://h/x"><img src="//h/x"><img src="cid:k"><img src=" ">)",
         {}},
        // a picture pasted from a browser carries its bytes; it goes inline like a file
        {R"(<img src="data:image/gif;base64,R0lGODlh">)",
         R"(<img src=cid:DEDODOVAVAVUVAZID00>)",
         {"data:image/gif;base64,R0lGODlh"}},
        {R"(<img src='c d.gif'><img src=e.gif alt=1>)",
         R"(<img src=cid:DEDODOVAVAVUVAZID00><img src=cid:DEDODOVAVAVUVAZID01 alt=1>)",
         {"c d.gif", "e.gif"}},
        // a tag without a source must not take the next tag's
        {R"(<img alt="none"><a href="x">src="not.gif"</a>)",
         R"(<img alt="none"><a href="x">src="not.gif"</a>)",
         {}},
        {R"(<img data-src="lazy.gif" src="real.gif">)",
         R"(<img data-src="lazy.gif" src=cid:DEDODOVAVAVUVAZID00>)",
         {"real.gif"}},
        // only tags count: not comments, script text or attribute values; quotes may hold ">"
        {R"(<!-- <img src="c.gif"> --><script>'<img src="s.gif">'</script><p title='<img src="t.gif">'><img alt="a > b" src="d.gif">)",
         R"(<!-- <img src="c.gif"> --><script>'<img src="s.gif">'</script><p title='<img src="t.gif">'><img alt="a > b" src=cid:DEDODOVAVAVUVAZID00>)",
         {"d.gif"}},
        // character references name the path's own characters
        {R"(<img src="/home/A&amp;B/p&#32;1.png"><img src="&#x4e2d;&quot;&bogus;.gif">)",
         R"(<img src=cid:DEDODOVAVAVUVAZID00><img src=cid:DEDODOVAVAVUVAZID01>)",
         {"/home/A&B/p 1.png", QStringLiteral("中\"&bogus;.gif")}},
    };
    for (const Case& c : cases) {
        QString html = QString::fromUtf8(c.html);
        // TakePictures rewrites html in place and returns the sources in page order.
        EXPECT_EQ(References(HtmlResources::TakePictures(html)), c.paths) << c.html;
        EXPECT_EQ(html, QString::fromUtf8(c.rewritten)) << c.html;
    }
}

// The files a body's pictures name are those its page loads: references decoded with the whole
// table, against the document's base, from every tag a browser makes an img of.
TEST(HtmlResources, PicturesAreTheFilesThePageLoads) {
    struct Case {
        const char* html;
        QStringList paths;
    };
    const Case cases[] = {
        {R"(<base href="file:///home/u/pics/"><img src="red.png">)", {"/home/u/pics/red.png"}},
        {R"(<img src="red.png"><p><base href="/home/u/pics/"><img src="red.png">)",
         {"/red.png", "/home/u/pics/red.png"}},
        {R"(<base href="/home/u/pics/doc.html"><img src="file:files/p1.png">)",
         {"/home/u/pics/files/p1.png"}},
        {R"(<base target=_top><base href="/a/"><base href="/b/"><img src="red.png">)",
         {"/a/red.png"}},
        {R"(<base href="https://example.org/"><img src="red.png"><img src="/d/x.png">)", {}},
        {R"(<base href="data:,x"><img src="red.png">)", {"/red.png"}},
        {R"(<!-- <base href="/a/"> --><img src="red.png">)", {"/red.png"}},
        {R"(<svg><base href="/a/"></svg><img src="red.png">)", {"/red.png"}},
        {R"(<base href="/A&amp;B&sol;"><img src="caf&eacute;.png">)",
         {QStringLiteral("/A&B/caf\u00E9.png")}},
        {R"(<img src="/d/p1&period;png"><img src="&#47;d&#47p2.png">)", {"/d/p1.png", "/d/p2.png"}},
        {R"(<image src="/d/p1.png"><IMAGE SRC=/d/p2.png>)", {"/d/p1.png", "/d/p2.png"}},
        {R"x(<img src="about:blank"><img src="javascript:void(0)"><img src=" &#1;http://h/a">)x",
         {}},
    };
    for (const Case& c : cases) {
        QString html = QString::fromUtf8(c.html);
        QStringList paths;
        for (const PictureSource& source : HtmlResources::TakePictures(html))
            paths << source.Path();
        EXPECT_EQ(paths, c.paths) << c.html;
    }
}

TEST(HtmlResources, PictureNumbersHaveAtLeastTwoDigits) {
    QString html;
    // 101 pictures run past two digits.
    for (int i = 0; i < 101; ++i)
        html += QStringLiteral("<img src=\"p%1.gif\">").arg(i);
    EXPECT_EQ(HtmlResources::TakePictures(html).size(), 101);
    // Ids have at least two digits: the first is 00 and the 101st is 100.
    EXPECT_TRUE(html.endsWith("<img src=cid:DEDODOVAVAVUVAZID100>"));
    EXPECT_TRUE(html.startsWith("<img src=cid:DEDODOVAVAVUVAZID00>"));
}

TEST(HtmlResources, BackgroundAndSound) {
    struct Case {
        const char* html;
        const char* rewritten;
        const char* background;
        const char* sound;
    };
    const Case cases[] = {
        {R"(<body background="bg.jpg"><bgsound src="s.wav">)",
         R"(<body background=cid:QPXBACKGROUNDPICTURE><bgsound src=cid:QPXBACKGROUNDSOUND>)",
         "bg.jpg", "s.wav"},
        {R"(<body background=bg.jpg text=red>)",
         R"(<body background=cid:QPXBACKGROUNDPICTURE text=red>)", "bg.jpg", ""},
        {R"(<body background=bg.jpg>)", R"(<body background=cid:QPXBACKGROUNDPICTURE>)", "bg.jpg",
         ""},
        {R"(<body background="http://h/bg.jpg"><BGSOUND src="https://h/s.mid">)",
         R"(<body background="http://h/bg.jpg"><BGSOUND src="https://h/s.mid">)", "", ""},
        {R"(<bgsound loop=1><p>src="x.wav"</p>)", R"(<bgsound loop=1><p>src="x.wav"</p>)", "", ""},
        {R"(<p>background="in text"</p>)", R"(<p>background="in text"</p>)", "", ""},
        {R"(<body background="/A&amp;B/bg.jpg"><bgsound src="/A&amp;B/s&#46;wav">)",
         R"(<body background=cid:QPXBACKGROUNDPICTURE><bgsound src=cid:QPXBACKGROUNDSOUND>)",
         "/A&B/bg.jpg", "/A&B/s.wav"},
        // attribute names match in ASCII case only, as a browser's do
        // an SVG element loads neither
        {R"(<svg><g background=k.jpg><bgsound src=l.wav></svg><p background=bg.jpg>)",
         R"(<svg><g background=k.jpg><bgsound src=l.wav></svg><p background=cid:QPXBACKGROUNDPICTURE>)",
         "bg.jpg", ""},
        {"<body bac\u212Aground=k.jpg BACKGROUND=bg.jpg><bgsound \u017Frc=l.wav SRC=s.wav>",
         "<body bac\u212Aground=k.jpg BACKGROUND=cid:QPXBACKGROUNDPICTURE><bgsound \u017Frc=l.wav "
         "SRC=cid:QPXBACKGROUNDSOUND>",
         "bg.jpg", "s.wav"},
    };
    for (const Case& c : cases) {
        QString html = QString::fromUtf8(c.html);
        // The background is taken before the sound, and both rewrite the same html in turn.
        EXPECT_EQ(Reference(HtmlResources::TakeBackground(html)), c.background) << c.html;
        EXPECT_EQ(Reference(HtmlResources::TakeSound(html)), c.sound) << c.html;
        EXPECT_EQ(html, QString::fromUtf8(c.rewritten)) << c.html;
    }
}

namespace {

// What every message must satisfy on the wire, whatever its texts.
void expectWellFormed(const QByteArray& data) {
    // Matches an RFC-style encoded word: charset, B or Q, then text, with no spaces or question
    // marks inside.
    static const QRegularExpression word(QStringLiteral(R"(=\?[^?\s]+\?[BbQq]\?[^?\s]*\?=)"));
    for (const QByteArray& line : data.split('\n')) {
        EXPECT_LE(line.size(), 999) << line.left(60).constData(); // 998 and the CR
        EXPECT_LE(line.count('\r'), 1) << line.left(60).constData();
        // Every line but the last ends in CR; the final closing delimiter ends in "--" and has no
        // CRLF after it.
        EXPECT_TRUE(line.isEmpty() || line.endsWith('\r') || line.endsWith("--"))
            << line.left(60).constData();
        for (auto it = word.globalMatch(QString::fromLatin1(line)); it.hasNext();)
            EXPECT_LE(it.next().capturedLength(), 75) << line.left(60).constData();
    }
}

} // namespace

TEST(MimeHeader, NonAsciiTextsReachThePythonParserWithinTheLimits) {
    const QString cyrillic =
        QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю!!");
    Message msg;
    msg.CustomSender(contact(cyrillic, "s@example.org"));
    // The only recipient is Bcc, so the To line must fall back to undisclosed-recipients.
    msg.BCC()->Add(contact("", "hidden@example.org")); // Bcc only: no To recipient
    msg.Subject(cyrillic.left(56));
    // Python reformats the date it parses, so the expected value pads the day to two digits.
    msg.DateTime("Sun, 7 Mar 2010 14:03:09 +0100");
    auto attach = std::make_shared<Attach>();
    // 296 Cyrillic letters make a filename too long for one parameter line.
    attach->FileName(QString(296, QChar(0x0436)) + ".txt");
    attach->FullName(QStringLiteral(CORVIMO_TEST_DATA_DIR "/pixel.gif"));
    msg.Attachs()->Add(attach);
    auto plain = std::make_shared<Attach>();
    // Quotes in a plain ASCII filename must survive quoting.
    plain->FileName(QStringLiteral("report \"final\".pdf"));
    plain->FullName(attach->FullName());
    msg.Attachs()->Add(plain);

    const QByteArray data = written(msg);
    expectWellFormed(data);
    EXPECT_TRUE(data.contains("\r\nTo: undisclosed-recipients:;\r\n"));
    // The long non-ASCII name is expected to go out as numbered, percent-encoded continuation
    // parameters.
    EXPECT_TRUE(data.contains("filename*0*=utf-8''%D0%B6"));
    const QJsonObject parsed = Peers::MimeReader::readBytes(data);
    EXPECT_TRUE(parsed["defects"].toArray().isEmpty())
        << QJsonDocument(parsed).toJson().constData();
    EXPECT_EQ(parsed["headers"]["subject"].toString(), cyrillic.left(56));
    // Python keeps a blank between the encoded words of a name; the words split between words
    EXPECT_EQ(parsed["addresses"]["from"][0]["name"].toString().simplified(), cyrillic);
    EXPECT_TRUE(parsed["addresses"]["to"].toArray().isEmpty());
    EXPECT_EQ(parsed["headers"]["date"].toString(), "Sun, 07 Mar 2010 14:03:09 +0100");
    const QList<QJsonObject> parts = Peers::MimeReader::parts(parsed);
    // The two attachments are the last two parts, in the order they were added.
    EXPECT_EQ(parts.at(parts.size() - 2)["filename"].toString(), attach->FileName());
    EXPECT_EQ(parts.last()["filename"].toString(), plain->FileName());
}

TEST(MimeHeader, NonAsciiDomainGoesOutInItsAsciiForm) {
    Message msg;
    msg.CustomSender(contact("Ich", "ich@bücher.example"));
    msg.Receivers()->Add(contact("", "kunde@пример.рф"));
    const QByteArray data = written(msg);
    expectWellFormed(data);
    // The non-ASCII domains are expected in their punycode form, while the local part is left as
    // it was.
    EXPECT_TRUE(data.contains("<ich@xn--bcher-kva.example>"));
    EXPECT_TRUE(data.contains("<kunde@xn--e1afmkfd.xn--p1ai>"));
    EXPECT_TRUE(data.isValidUtf8());
    // Every byte must be ASCII: the non-ASCII names and domains reach the wire only in encoded
    // form.
    for (const char c : data)
        EXPECT_LT(uchar(c), 0x80);
}
