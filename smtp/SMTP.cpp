#include "smtp/SMTP.h"

#include "foundation/Base64.h"
#include "smtp/ErrorTable.h"
#include "smtp/InlineMedia.h"
#include "smtp/LocalReferences.h"
#include "smtp/MailAddress.h"
#include "smtp/MimeWriter.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <algorithm>
#include <array>
#include <atomic>
#include <string_view>
#include <utility>
#include <vector>

namespace Qpx {

namespace {

std::atomic<int> socketTimeout{1800000};

const std::array<const char*, 16> progressTexts{
    "Searching and connecting to the SMTP server...",
    "Authenticating the logon information...",
    "Sending the envelope...",
    "Sending mail header...",
    "Sending mail body...",
    "Processing inner resources...",
    "Processing the background picture...",
    "Processing the background sound...",
    "Sending the content...",
    "Sending the inner resources...",
    "Sending the background picture...",
    "Sending the backgroud sound...",
    "Sending the attachments...",
    "Sending the end tag...",
    "Finished!",
    "Disconnecting from the SMTP server...",
};

QByteArray base64Line(const QString& text) {
    return Fundal::Base64().Encode(text, QStringLiteral("utf-8")).toLatin1().replace("\r\n", "");
}

bool continued(QByteArrayView line) {
    return line.size() > 3 && line.at(3) == '-' &&
           std::all_of(line.begin(), line.begin() + 3, [](char c) { return c >= '0' && c <= '9'; });
}

// How far the reply in data has been read: its end after a line "NNN " or "NNN" and its line
// end (a line in no reply format ends it too), and the lines it holds so far.
struct ReplyScan {
    qsizetype end = -1;
    int lines = 0;
    qsizetype longest = 0; // the longest line, the one not yet ended too
};

ReplyScan scanReply(const QByteArray& data) {
    ReplyScan scan;
    qsizetype start = 0;
    for (qsizetype end; (end = data.indexOf('\n', start)) >= 0; start = end + 1) {
        ++scan.lines;
        scan.longest = std::max(scan.longest, end - start);
        if (!continued(QByteArrayView(data).sliced(start, end - start))) {
            scan.end = end + 1;
            return scan;
        }
    }
    scan.longest = std::max(scan.longest, data.size() - start);
    return scan;
}

// The last line of a reply: the one whose code counts.
QByteArrayView finalLine(const QByteArray& reply) {
    QByteArrayView text(reply);
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    return text.sliced(text.lastIndexOf('\n') + 1);
}

// A name the server may take for a domain: letters, digits, hyphens and at least one dot.
bool domainName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(?=.{1,253}$)([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?\.)+)"
                       R"([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$)"));
    return pattern.match(name).hasMatch();
}

} // namespace

SMTP::SMTP(QObject* parent) : QObject(parent) {
    connect(&m_mst, &Platform::SecureSocket::State, this, &SMTP::onSocketState);
    connect(&m_mst, &Platform::SecureSocket::Error, this,
            [this](int number, const QString& reason) { onSocketError(number, reason); });
}

void SMTP::onSocketState() {
    auto NewState = enuState(m_mst.CurrentState());
    Q_EMIT StateChg(NewState);
    m_state = NewState;
}

int SMTP::SocketTimeout() {
    return socketTimeout;
}

void SMTP::SocketTimeout(int milliseconds) {
    socketTimeout = milliseconds;
}

QString SMTP::LastReply() const {
    QString text = QString::fromUtf8(m_reply).trimmed();
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    }
    return text.simplified();
}

void SMTP::onSocketError(int number, const QString& reason) {
    const int code = ErrorTable::CodeOfSocketError(number);
    QString text = ErrorTable::Text(code);
    if (!reason.isEmpty())
        text += QStringLiteral(" (%1)").arg(reason);
    Q_EMIT Error(enuErrCode(code), text);
    m_errCode = enuErrCode(code);
    m_errDesc = text;
}

void SMTP::raiseError(enuErrCode code, const QString& reason) {
    QString text = ErrorTable::Text(code);
    if (!reason.isEmpty())
        text += QStringLiteral(" (%1)").arg(reason);
    Q_EMIT Error(code, text);
    m_errCode = code;
    m_errDesc = text;
}

void SMTP::progress(int id) {
    QString ProgDesc = QString::fromLatin1(progressTexts[size_t(id)]);
    Q_EMIT Progress(id, ProgDesc);
}

void SMTP::Connect(const QString& SMTPServer, qint32 SMTPPort, const QString& LocalHost,
                   qint32 LocalPort) {
    progress(0);
    const int port = SMTPPort >= 1 && SMTPPort <= 65535 ? SMTPPort : 25;
    // From the current properties alone: an earlier connection's proxy or credentials must not
    // carry over.
    const bool proxied = !m_proxyHost.isEmpty();
    const bool proxyLogon = proxied && !m_proxyUser.isEmpty();
    m_mst.ProxyHost(proxied ? m_proxyHost : QString());
    m_mst.ProxyPort(ProxyPort());
    m_mst.ProxyKind(proxied ? Platform::SecureSocket::Socks5 : Platform::SecureSocket::NoProxy);
    m_mst.ProxyUser(proxyLogon ? m_proxyUser : QString());
    m_mst.ProxyPassword(proxyLogon ? m_proxyPasswd : QString());
    m_smtpServer = SMTPServer;
    m_mst.Timeout(socketTimeout);
    m_mst.SecurityMode(m_protocol == qpxSSL ? Platform::SecureSocket::TlsFromStart
                                            : Platform::SecureSocket::NoTls);
    m_pending.clear();
    m_mst.Connect(SMTPServer, port, LocalHost, LocalPort);
}

void SMTP::Disconnect() {
    progress(15);
    m_mst.Close();
}

// Sends one command; whatever the server sent before it is not taken for its reply. A
// connection found ended meanwhile has been reported: no "no connection" follows it.
bool SMTP::command(const QByteArray& line) {
    m_pending.clear();
    m_mst.Discard();
    return m_mst.CurrentState() == qpxConnected && m_mst.Send(line + "\r\n");
}

// A server that never ends its reply, or sends lines without end, is cut off like a broken
// connection.
void SMTP::replyTooLong() {
    m_pending.clear();
    m_mst.Close();
    raiseError(qpxProtErr, QStringLiteral("reply too long"));
}

// One whole reply within the time-out: a server that trickles bytes cannot stretch it.
bool SMTP::receiveReply() {
    const QDeadlineTimer deadline(socketTimeout.load());
    ReplyScan scan;
    while ((scan = scanReply(m_pending)), scan.end < 0 || scan.longest > MaxReplyLine) {
        if (scan.lines >= MaxReplyLines || scan.longest > MaxReplyLine ||
            m_pending.size() > MaxReply) {
            replyTooLong();
            return false;
        }
        QByteArray data;
        if (!m_mst.Receive(data, deadline))
            return false;
        m_pending += data;
    }
    m_reply = m_pending.left(scan.end);
    m_pending.remove(0, scan.end);
    return true;
}

// Only a refusal is kept for LastReply: when a later step fails (the connection is lost in the
// middle of the data), an accepted reply is no reason.
bool SMTP::reply(const char* allowed) {
    m_reply.clear();
    if (!receiveReply())
        return false;
    const QByteArrayView last = finalLine(m_reply);
    const bool accepted =
        !last.isEmpty() && std::string_view(allowed).find(last.at(0)) != std::string_view::npos;
    if (accepted)
        m_reply.clear();
    return accepted;
}

// The client's own name: its fully qualified host name, else the address literal of the local
// end. The server's name would be a false claim many servers refuse.
QByteArray SMTP::clientName() const {
    // Read once per process: a merge makes a connection per message.
    static const QString host = QSysInfo::machineHostName();
    static const bool named = domainName(host);
    if (named)
        return host.toLatin1();
    const QString local = m_mst.LocalAddress().section(u'%', 0, 0); // no interface suffix
    if (local.contains(u':'))
        return "[IPv6:" + local.toLatin1() + ']';
    return '[' + (local.isEmpty() ? QByteArray("127.0.0.1") : local.toLatin1()) + ']';
}

bool SMTP::hello(const QByteArray& verb) {
    return command(verb + ' ' + clientName());
}

// STARTTLS on the open connection; a failed handshake ends the connection.
bool SMTP::upgrade() {
    if (!command("STARTTLS"))
        return false;
    if (!reply("23")) {
        if (m_mst.CurrentState() == qpxConnected) { // refused: nothing goes out in clear
            const QString refusal = LastReply();
            m_mst.Close();
            raiseError(qpxNoSecure, QStringLiteral("STARTTLS refused: %1").arg(refusal));
        }
        return false;
    }
    m_pending.clear();
    m_mst.SecurityMode(Platform::SecureSocket::StartTlsNow);
    return m_mst.IsEncrypted() && hello("EHLO");
}

bool SMTP::logon(bool withProgress) {
    if (!reply("2"))
        return false;
    if (withProgress)
        progress(1);
    if (!m_smtpUser.isEmpty() || m_protocol == qpxTLS) {
        if (!hello("EHLO") || !reply("2"))
            return false;
        if (m_protocol == qpxTLS) {
            if (!upgrade())
                return false;
            if (m_smtpUser.isEmpty())
                return reply("23");
            receiveReply(); // read but not tested, and no reason for a later failure
            m_reply.clear();
        }
        if (!command("AUTH LOGIN") || !reply("23") || !command(base64Line(m_smtpUser)) ||
            !reply("23") || !command(base64Line(m_smtpPasswd)))
            return false;
    } else if (!hello("HELO")) {
        return false;
    }
    return reply("23");
}

bool SMTP::TestLogon() {
    return m_state == qpxConnected && logon(false);
}

std::optional<SMTP::Envelope> SMTP::envelope(Message& msg, QString& refused) const {
    const std::optional<QByteArray> sender = MailAddress::Wire(msg.SenderAddress());
    if (!sender) {
        refused = msg.SenderAddress();
        return std::nullopt;
    }
    Envelope envelope{*sender, {}, {}};
    // Mailboxes are told apart by a hash beside where each stands, sorted, not kept as texts
    // (100,000 of them would weigh more than the envelope); those whose hashes meet are
    // compared whole.
    const auto lists = {msg.Receivers(), msg.CC(), msg.BCC()};
    const auto addressAt = [&lists](qsizetype at) {
        for (const auto& list : lists) {
            if (at < list->Count())
                return list->EmailAddr(int(at) + 1);
            at -= list->Count();
        }
        return QString();
    };
    struct Seen {
        quint32 hash;
        quint32 at;
        bool operator<(const Seen& other) const {
            return hash != other.hash ? hash < other.hash : at < other.at;
        }
    };
    std::vector<Seen> seen;
    for (const auto& list : lists) {
        for (int i = 1; i <= list->Count(); ++i) {
            const QString address = list->EmailAddr(i);
            const std::optional<QByteArray> wire = MailAddress::Wire(address);
            if (!wire || wire->isEmpty()) {
                refused = address;
                return std::nullopt;
            }
            seen.push_back({quint32(qHash(MailAddress::Mailbox(address))), quint32(seen.size())});
        }
    }
    std::sort(seen.begin(), seen.end());
    std::vector<bool> repeated(seen.size());
    for (size_t run = 0; run < seen.size();) {
        size_t end = run + 1;
        while (end < seen.size() && seen[end].hash == seen[run].hash)
            ++end;
        QStringList mailboxes; // the run's own, first stands first
        for (size_t j = run; j < end && end - run > 1; ++j) {
            const QString mailbox = MailAddress::Mailbox(addressAt(seen[j].at));
            repeated[seen[j].at] = mailboxes.contains(mailbox);
            if (!repeated[seen[j].at])
                mailboxes << mailbox;
        }
        run = end;
    }
    for (qsizetype n = 0; n < qsizetype(repeated.size()); ++n) {
        if (repeated[n])
            envelope.repeated << n;
        else
            envelope.recipients += *MailAddress::Wire(addressAt(n)) + '\n';
    }
    return envelope;
}

QString SMTP::recipientAddress(Message& msg, const Envelope& envelope, qsizetype n) {
    for (const qsizetype left : envelope.repeated) {
        if (left <= n)
            ++n;
    }
    for (const auto& list : {msg.Receivers(), msg.CC(), msg.BCC()}) {
        if (n < list->Count())
            return list->EmailAddr(int(n) + 1);
        n -= list->Count();
    }
    return {};
}

bool SMTP::attachmentsReadable(Message& msg) const {
    const auto attachs = msg.Attachs();
    for (int i = 1; i <= attachs->Count(); ++i) {
        const QString path = attachs->Item(i)->FullName();
        if (!QFileInfo(path).isFile() || !QFileInfo(path).isReadable())
            return false;
    }
    return true;
}

bool SMTP::transaction(Message& msg, const Envelope& envelope) {
    progress(2);
    if (!command("MAIL FROM:<" + envelope.sender + ">") || !reply("2"))
        return false;
    qsizetype n = 0;
    for (qsizetype start = 0, end; (end = envelope.recipients.indexOf('\n', start)) >= 0;
         start = end + 1, ++n) {
        const QByteArrayView wire = QByteArrayView(envelope.recipients).sliced(start, end - start);
        if (!command("RCPT TO:<" + wire.toByteArray() + ">"))
            return false;
        if (!reply("2")) {
            m_refused = recipientAddress(msg, envelope, n);
            return false;
        }
    }
    if (!command("DATA") || !reply("23"))
        return false;
    MimeWriter writer(
        msg, [this](const QByteArray& data) { return m_mst.Send(data); },
        [this](int id) { progress(id); }, m_companyURL,
        m_utcOffset ? QDateTime::currentDateTimeUtc().toOffsetFromUtc(*m_utcOffset) : QDateTime());
    if (!writer.Write()) {
        if (m_mst.CurrentState() == qpxConnected) { // a file failed: the data must not end well
            raiseError(qpxIOErr, writer.Failure());
            m_mst.Close();
        }
        return false;
    }
    progress(13);
    if (std::exchange(m_abandonData, false)) {
        m_mst.Close();
        return false;
    }
    if (!command("\r\n."))
        return false;
    Q_EMIT DataEnded();
    if (!reply("2"))
        return false;
    progress(14);
    command("QUIT");
    return true;
}

bool SMTP::SendMsg(Message& Msg) {
    if (m_state != qpxConnected) {
        m_errCode = qpxConnectFirst;
        m_errDesc = ErrorTable::Text(qpxConnectFirst);
        return false;
    }
    m_refused.clear();
    m_reply.clear();
    m_abandonData = false;
    QString refused;
    const std::optional<Envelope> addresses = envelope(Msg, refused);
    if (!addresses) {
        raiseError(qpxInvalidMailAddress, MailAddress::Visible(refused));
        return false;
    }
    if (!attachmentsReadable(Msg)) {
        raiseError(qpxIOErr);
        return false;
    }
    if (Msg.MsgType() == qpxHTML) {
        QString rest;
        const QList<PictureSource> sources = InlineMedia::Sources(Msg.Content(), &rest);
        if (const QStringList unreadable = InlineMedia::Unreadable(sources);
            !unreadable.isEmpty()) {
            raiseError(
                qpxIOErr,
                QStringLiteral("cannot be read: %1").arg(unreadable.join(QStringLiteral(", "))));
            return false;
        }
        if (const QStringList refused = InlineMedia::Refused(sources); !refused.isEmpty()) {
            raiseError(qpxIOErr, QStringLiteral("not a picture or a sound: %1")
                                     .arg(refused.join(QStringLiteral(", "))));
            return false;
        }
        if (const QStringList local = LocalReferences::Unsent(rest, sources); !local.isEmpty()) {
            raiseError(qpxIOErr, QStringLiteral("local, and cannot be sent with the message: %1")
                                     .arg(local.join(QStringLiteral(", "))));
            return false;
        }
    }
    if (!logon(true))
        return false;
    const QString saved = Msg.Content();
    const bool sent = transaction(Msg, *addresses);
    Msg.Content(saved);
    return sent;
}

} // namespace Qpx
