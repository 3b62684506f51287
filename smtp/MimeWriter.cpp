#include "smtp/MimeWriter.h"

#include "foundation/Base64Stream.h"
#include "foundation/GenFuns.h"
#include "platform/charset/Charset.h"
#include "platform/charset/MisreadCharacters.h"
#include "platform/charset/StrictReader.h"
#include "smtp/ContactForm.h"
#include "smtp/EncodedWord.h"
#include "smtp/HeaderLine.h"
#include "smtp/HeaderParameter.h"
#include "smtp/HtmlResources.h"
#include "smtp/InlineMedia.h"
#include "smtp/LocalReferences.h"
#include "smtp/PictureSource.h"
#include "smtp/SentFile.h"
#include "smtp/SubjectText.h"

#include <QFileInfo>
#include <QHash>
#include <QUuid>

#include <utility>

namespace Qpx {

namespace {

constexpr qsizetype FlushSize = 256 * 1024;
// Whole 76-character lines of Base64, small enough for the block and its text to stay in the
// cache.
constexpr qsizetype FileChunk = Fundal::Base64Stream::LineBytes * 2048;

bool blank(const QString& text) {
    return text.count(QLatin1Char(' ')) == text.size();
}

QByteArray delimiter() {
    return QByteArray("--") + MimeWriter::Boundary;
}

QByteArray relatedDelimiter() {
    return QByteArray("--") + MimeWriter::RelatedBoundary;
}

// One address line; empty when no contact has an address.
QByteArray addressLine(const QByteArray& head, const Contacts& contacts) {
    HeaderLine line(head);
    for (int i = 1; i <= contacts.Count(); ++i) {
        QList<HeaderLine::Piece> contact =
            ContactForm::Pieces(contacts.DispName(i), contacts.EmailAddr(i));
        if (contact.isEmpty())
            continue;
        if (!line.Empty())
            contact.first().separator = ", ";
        for (const HeaderLine::Piece& piece : contact)
            line.Add(piece);
    }
    return line.Empty() ? QByteArray() : line.Finish();
}

QByteArray contactLine(const QByteArray& head, const Contact& contact) {
    const QList<HeaderLine::Piece> pieces = ContactForm::Pieces(contact);
    return pieces.isEmpty() ? QByteArray() : HeaderLine::Build(head, pieces);
}

QByteArray dateText(const QDateTime& now) {
    const Fundal::GenFuns gen;
    const QDate date = now.date();
    const int offset = now.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? '-' : '+')
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1, %2 %3 %4 %5 %6")
        .arg(gen.GetEnglishWeekday(qint16(date.dayOfWeek() % 7 + 1)))
        .arg(date.day())
        .arg(gen.GetEnglishShortMonth(qint16(date.month())))
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(now.time().toString(QStringLiteral("HH:mm:ss")), zone)
        .toLatin1();
}

// A header line of encoded words, none longer than RFC 2047's 75 characters.
QByteArray encodedLine(const QByteArray& head, const QString& text) {
    QList<HeaderLine::Piece> pieces;
    for (const QByteArray& word : EncodedWord::Words(text))
        pieces.append({pieces.isEmpty() ? QByteArray() : QByteArray(" "), word});
    return HeaderLine::Build(head, pieces);
}

QByteArray parameterLine(const QByteArray& head, const QByteArray& name, const QString& value) {
    return HeaderLine::Build(head, HeaderParameter::Pieces(name, value));
}

// Windows labels that mail readers built on the C library's converters or on Python's codecs
// do not know, and the standard label of the same bytes.
QString wireLabel(const QString& charset) {
    const QString name = charset.trimmed().toLower();
    if (name == u"ks_c_5601-1987")
        return QStringLiteral("EUC-KR");
    if (name == u"windows-874")
        return QStringLiteral("TIS-620");
    return charset;
}

// The label must say what the bytes are to a reader that knows only the set's standard form;
// one that composes a letter and its mark reads what was typed all the same. A label such a
// reader does not know at all (HZ) cannot be read.
// Whether the set reads printable ASCII, tabs and line ends as themselves: asked of the strict
// reader once per set and thread, not for every message.
bool keepsAscii(const QString& charset) {
    thread_local QHash<QString, bool> known;
    if (const auto found = known.constFind(charset); found != known.cend())
        return *found;
    QByteArray probe("\t\r\n");
    for (char c = 0x20; c < 0x7F; ++c)
        probe += c;
    const std::optional<QString> read = Platform::StrictReader::Text(probe, charset);
    return known[charset] = read && *read == QLatin1StringView(probe);
}

// Whether bytes are text's printable ASCII, tabs and line ends, one byte a character.
bool plainAscii(const QByteArray& bytes, const QString& text) {
    if (bytes.size() != text.size())
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar byte = uchar(bytes[i]);
        if (text[i].unicode() != byte ||
            ((byte < 0x20 || byte >= 0x7F) && byte != '\t' && byte != '\r' && byte != '\n'))
            return false;
    }
    return true;
}

bool strictlyRead(const QByteArray& bytes, const QString& charset, const QString& text) {
    if (plainAscii(bytes, text))
        return keepsAscii(charset);
    if (Platform::MisreadCharacters::In(text, charset))
        return false;
    const std::optional<QString> read = Platform::StrictReader::Text(bytes, charset);
    return read && (*read == text || read->normalized(QString::NormalizationForm_C) ==
                                         text.normalized(QString::NormalizationForm_C));
}

} // namespace

MimeWriter::MimeWriter(Message& msg, Sink sink, Progress progress, QString companyURL,
                       QDateTime now)
    : m_msg(msg), m_sink(std::move(sink)), m_progress(std::move(progress)),
      m_companyURL(std::move(companyURL)), m_now(std::move(now)) {}

QByteArray MimeWriter::Base64Lines(const QByteArray& bytes) {
    Fundal::Base64Stream stream(bytes.size() > Fundal::Base64Stream::LineBytes);
    QByteArray out(Fundal::Base64Stream::Length(bytes.size()), Qt::Uninitialized);
    stream.Finish(
        stream.Add(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), out.data()));
    return out;
}

QByteArray MimeWriter::Header(Message& msg, const QDateTime& now, const QString& companyURL) {
    return HeaderParts(msg, now, companyURL).join();
}

QByteArrayList MimeWriter::HeaderParts(Message& msg, const QDateTime& now,
                                       const QString& companyURL) {
    QByteArray top = contactLine("Reply-To: ", *msg.ReplyTo());
    top += contactLine("From: ", *msg.CustomSender());
    QByteArray to = addressLine("To: ", *msg.Receivers());
    if (to.isEmpty())
        to = "To: undisclosed-recipients:;\r\n";
    QByteArray rest;
    const QString dateTime = msg.DateTime();
    rest +=
        "Date: " + (blank(dateTime) ? dateText(now) : ContactForm::HeaderText(dateTime)) + "\r\n";
    if (const QString subject = SubjectText::Clean(msg.Subject()); !blank(subject))
        rest += encodedLine("Subject: ", subject);
    rest += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) +
            "@ZeloSMTPComponent>\r\n";
    rest += "MIME-Version: 1.0\r\n";
    rest += QByteArray("Content-Type: multipart/mixed;\r\n\tboundary=\"") + Boundary + "\"\r\n";
    rest += "X-Priority: " + ContactForm::HeaderText(msg.Priority()) + "\r\n";
    rest += "X-Mailer: Zelo SMTP Component\r\n";
    rest += "X-CompanyURL: " + ContactForm::HeaderText(companyURL) + "\r\n";
    if (msg.Receipt()) {
        const auto receiver = msg.ReceiptReceiver();
        rest += contactLine("Disposition-Notification-To: ",
                            blank(receiver->EmailAddr()) ? *msg.CustomSender() : *receiver);
    }
    rest += "\r\n";
    return {top, to, addressLine("Cc: ", *msg.CC()), rest};
}

QByteArray MimeWriter::BodyBytes(const Message& msg, QString& label) {
    // A strict reader ends the text at a NUL; the subject drops it too.
    const QString content = msg.Content().remove(QChar(0));
    const QString charset = msg.CharSet();
    const std::optional<QByteArray> bytes = Platform::Charset::ToBytes(content, charset);
    label = wireLabel(charset);
    if (bytes && Platform::Charset::ToText(*bytes, charset) == content &&
        strictlyRead(*bytes, label, content))
        return *bytes;
    label = QStringLiteral("UTF-8");
    return content.toUtf8();
}

bool MimeWriter::flush() {
    if (m_buffer.isEmpty())
        return true;
    const bool sent = m_sink(m_buffer);
    m_buffer.resize(0); // its room is kept for the next, unless the sink holds on to it
    return sent;
}

bool MimeWriter::put(const QByteArray& bytes) {
    // A piece as large as a write goes out as it is, not copied into the buffer first.
    if (bytes.size() >= FlushSize)
        return flush() && m_sink(bytes);
    m_buffer += bytes;
    return m_buffer.size() < FlushSize || flush();
}

// The part's header lines, made from the file's first bytes, then the file's Base64 and CR LF.
// A file that cannot be opened stops the message, never an empty part; so does an inline file
// that is not a picture or a sound by its first bytes, or a read that fails part way. Only
// regular files are opened: a pipe or a device would block or never end. The size taken as the
// part begins is what goes out, so a file still being written travels as it was then; one that
// has shrunk since stops the message, since its part could not be what was announced.
bool MimeWriter::putFile(const QString& path, Part part, const PartHeader& header) {
    SentFile file;
    if (!file.Open(path))
        return fail(path, QStringLiteral("cannot be read"));
    QByteArray chunk(FileChunk, Qt::Uninitialized);
    std::optional<qsizetype> got = file.Fill(chunk.data(), FileChunk);
    if (!got)
        return fail(path, file.Failure());
    const QByteArray head = chunk.first(qMin<qsizetype>(*got, InlineMedia::HeadSize));
    if (part == Part::Inline && (*got == 0 || InlineMedia::Of(head, PictureSource::SvgName(path)) ==
                                                  InlineMedia::Kind::Other))
        return fail(path, QStringLiteral("is not a picture or a sound"));
    if (!put(header(*got == 0 ? QByteArray() : head)))
        return false;
    // A first chunk that is not full holds the whole file.
    Fundal::Base64Stream stream(*got > Fundal::Base64Stream::LineBytes);
    while (*got > 0) {
        if (!putBase64(stream, QByteArrayView(chunk).first(*got), false))
            return false;
        if (*got < FileChunk)
            break;
        got = file.Fill(chunk.data(), FileChunk);
        if (!got)
            return fail(path, file.Failure());
    }
    return putBase64(stream, {}, true) && put("\r\n");
}

// The Base64 of the bytes is written straight into the buffer.
bool MimeWriter::putBase64(Fundal::Base64Stream& stream, QByteArrayView bytes, bool last) {
    const qsizetype at = m_buffer.size();
    m_buffer.resize(at + Fundal::Base64Stream::Room(bytes.size()));
    char* end = stream.Add(reinterpret_cast<const uchar*>(bytes.data()), bytes.size(),
                           m_buffer.data() + at);
    if (last)
        end = stream.Finish(end);
    m_buffer.truncate(end - m_buffer.constData());
    return m_buffer.size() < FlushSize || flush();
}

bool MimeWriter::fail(const QString& path, const QString& reason) {
    m_failure = path + QStringLiteral(": ") + reason;
    return false;
}

// A picture or sound as the type it is, named after its file, shown in the body where the HTML
// points at its Content-ID.
bool MimeWriter::putInline(const PictureSource& source, const QByteArray& contentId) {
    if (!source.Inline() || !source.Readable())
        return fail(source.Name(), QStringLiteral("cannot be read"));
    const QString name = source.kind() == PictureSource::Kind::File
                             ? QFileInfo(source.Path()).fileName()
                             : QString();
    const auto header = [&](const QByteArray& head) -> QByteArray {
        const QByteArray type = "Content-Type: " + InlineMedia::Type(head, source.Svg());
        return "\r\n" + relatedDelimiter() + "\r\n" +
               (name.isEmpty() ? type + "\r\n" : parameterLine(type, "name", name)) +
               "Content-Transfer-Encoding: base64\r\n" +
               (name.isEmpty() ? QByteArray("Content-Disposition: inline\r\n")
                               : parameterLine("Content-Disposition: inline", "filename", name)) +
               "Content-ID: <" + contentId + ">\r\n\r\n";
    };
    if (source.kind() == PictureSource::Kind::File)
        return putFile(source.Path(), Part::Inline, header);
    const QByteArray& data = source.Data();
    const QByteArray head = data.first(qMin(data.size(), InlineMedia::HeadSize));
    if (InlineMedia::Of(head, source.Svg()) == InlineMedia::Kind::Other)
        return fail(source.Name(), QStringLiteral("is not a picture or a sound"));
    Fundal::Base64Stream stream(data.size() > Fundal::Base64Stream::LineBytes);
    return put(header(head)) && putBase64(stream, data, true) && put("\r\n");
}

bool MimeWriter::putAttachment(Attach& attach) {
    const QString name = attach.FileName();
    return putFile(attach.FullName(), Part::Attachment, [&name](const QByteArray&) -> QByteArray {
        return "\r\n" + delimiter() + "\r\n" +
               parameterLine("Content-Type: application/octet-stream", "name", name) +
               "Content-Transfer-Encoding: base64\r\n" +
               parameterLine("Content-Disposition: attachment", "filename", name) + "\r\n";
    });
}

bool MimeWriter::Write() {
    m_progress(3);
    const QDateTime now = m_now.isValid() ? m_now : QDateTime::currentDateTime();
    for (const QByteArray& part : HeaderParts(m_msg, now, m_companyURL)) {
        if (!put(part))
            return false;
    }
    m_progress(4);
    if (!put("This is a multi-part message in MIME format.\r\n\r\n" + delimiter() + "\r\n"))
        return false;

    const bool html = m_msg.MsgType() == qpxHTML;
    QList<PictureSource> pictures;
    std::optional<PictureSource> background;
    std::optional<PictureSource> sound;
    if (html) {
        QString content = m_msg.Content();
        m_progress(5);
        pictures = HtmlResources::TakePictures(content);
        m_progress(6);
        background = HtmlResources::TakeBackground(content);
        m_progress(7);
        sound = HtmlResources::TakeSound(content);
        // No path of this machine reaches a recipient.
        if (const QStringList left = LocalReferences::In(content); !left.isEmpty())
            return fail(left.join(QStringLiteral(", ")),
                        QStringLiteral("local, and cannot be sent with the message"));
        LocalReferences::Drop(content);
        m_msg.Content(content);
    }
    m_progress(8);
    QString label;
    const QByteArray body = BodyBytes(m_msg, label);
    // The body and the files it shows stand together in one part, as a reader expects them.
    const bool related = !pictures.isEmpty() || background || sound;
    if (related && !put(QByteArray("Content-Type: multipart/related; type=\"text/html\";\r\n"
                                   "\tboundary=\"") +
                        RelatedBoundary + "\"\r\n\r\n" + relatedDelimiter() + "\r\n"))
        return false;
    if (!put(QByteArray(html ? "Content-Type: text/html; " : "Content-Type: text/plain; ") +
             "charset=\"" + ContactForm::HeaderText(label) +
             "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + Base64Lines(body) + "\r\n"))
        return false;

    m_progress(9);
    for (qsizetype n = 0; n < pictures.size(); ++n) {
        if (!putInline(pictures[n], HtmlResources::PictureId(int(n)).toLatin1()))
            return false;
    }
    m_progress(10);
    if (background && !putInline(*background, "QPXBACKGROUNDPICTURE"))
        return false;
    m_progress(11);
    if (sound && !putInline(*sound, "QPXBACKGROUNDSOUND"))
        return false;
    if (related && !put("\r\n" + relatedDelimiter() + "--\r\n"))
        return false;
    m_progress(12);
    const auto attachs = m_msg.Attachs();
    for (int i = 1; i <= attachs->Count(); ++i) {
        if (!putAttachment(*attachs->Item(i)))
            return false;
    }
    return put("\r\n\r\n" + delimiter() + "--") && flush();
}

} // namespace Qpx
