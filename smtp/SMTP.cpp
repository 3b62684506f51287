#include "smtp/SMTP.h"

#include "foundation/Base64.h"
#include "smtp/ErrorTable.h"
#include "smtp/MimeWriter.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <string_view>

namespace Qpx {

namespace {

constexpr int SocketTimeout = 1800000;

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

bool hasControl(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

QByteArray base64Line(const QString& text) {
    return Fundal::Base64().Encode(text, QStringLiteral("utf-8")).toLatin1().replace("\r\n", "");
}

// The end of a reply: a line "NNN " or "NNN" and its line end; a line in no reply format ends it
// too, so a broken server cannot keep the client reading.
qsizetype replyEnd(const QByteArray& data) {
    qsizetype start = 0;
    for (qsizetype end; (end = data.indexOf('\n', start)) >= 0; start = end + 1) {
        const QByteArray line = data.mid(start, end - start);
        const bool continued = line.size() > 3 && line.at(3) == '-' &&
                               std::all_of(line.begin(), line.begin() + 3,
                                           [](char c) { return c >= '0' && c <= '9'; });
        if (!continued)
            return end + 1;
    }
    return -1;
}

} // namespace

SMTP::SMTP(QObject* parent) : QObject(parent) {
    connect(&m_mst, &Platform::SecureSocket::State, this, &SMTP::onSocketState);
    connect(&m_mst, &Platform::SecureSocket::Error, this,
            [this](int number, const QString&) { onSocketError(number); });
}

void SMTP::onSocketState() {
    auto NewState = enuState(m_mst.CurrentState());
    Q_EMIT StateChg(NewState);
    m_state = NewState;
}

void SMTP::onSocketError(int number) {
    const int code = ErrorTable::CodeOfSocketError(number);
    const QString text = ErrorTable::Text(code);
    Q_EMIT Error(enuErrCode(code), text);
    m_errCode = enuErrCode(code);
    m_errDesc = text;
}

void SMTP::raiseError(enuErrCode code) {
    const QString text = ErrorTable::Text(code);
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
    if (!m_proxyHost.isEmpty()) {
        m_mst.ProxyHost(m_proxyHost);
        m_mst.ProxyPort(ProxyPort());
        m_mst.ProxyKind(Platform::SecureSocket::Socks5);
        if (!m_proxyUser.isEmpty()) {
            m_mst.ProxyUser(m_proxyUser);
            m_mst.ProxyPassword(m_proxyPasswd);
        }
    }
    m_smtpServer = SMTPServer;
    m_mst.Timeout(SocketTimeout);
    m_mst.SecurityMode(m_protocol == qpxSSL ? Platform::SecureSocket::TlsFromStart
                                            : Platform::SecureSocket::NoTls);
    m_pending.clear();
    m_mst.Connect(SMTPServer, port, LocalHost, LocalPort);
}

void SMTP::Disconnect() {
    progress(15);
    m_mst.Close();
}

// Sends one command; whatever the server sent before it is not taken for its reply.
bool SMTP::command(const QByteArray& line) {
    m_pending.clear();
    m_mst.Discard();
    return m_mst.Send(line + "\r\n");
}

bool SMTP::receiveReply() {
    qsizetype end;
    while ((end = replyEnd(m_pending)) < 0) {
        QByteArray data;
        if (!m_mst.Receive(data))
            return false;
        m_pending += data;
    }
    m_reply = m_pending.left(end);
    m_pending.remove(0, end);
    return true;
}

bool SMTP::reply(const char* allowed) {
    m_reply.clear();
    return receiveReply() && !m_reply.isEmpty() &&
           std::string_view(allowed).find(m_reply.at(0)) != std::string_view::npos;
}

// STARTTLS on the open connection; a failed handshake ends the connection.
bool SMTP::upgrade() {
    if (!command("STARTTLS") || !reply("23"))
        return false;
    m_pending.clear();
    m_mst.SecurityMode(Platform::SecureSocket::StartTlsNow);
    return m_mst.IsEncrypted() && command("EHLO " + m_smtpServer.toUtf8());
}

bool SMTP::logon(bool withProgress) {
    if (!reply("2"))
        return false;
    if (withProgress)
        progress(1);
    const QByteArray server = m_smtpServer.toUtf8();
    if (!m_smtpUser.isEmpty() || m_protocol == qpxTLS) {
        if (!command("EHLO " + server) || !reply("2"))
            return false;
        if (m_protocol == qpxTLS) {
            if (!upgrade())
                return false;
            if (m_smtpUser.isEmpty())
                return reply("23");
            m_reply.clear();
            receiveReply(); // read but not tested
        }
        if (!command("AUTH LOGIN") || !reply("23") || !command(base64Line(m_smtpUser)) ||
            !reply("23") || !command(base64Line(m_smtpPasswd)))
            return false;
    } else if (!command("HELO " + server)) {
        return false;
    }
    return reply("23");
}

bool SMTP::TestLogon() {
    return m_state == qpxConnected && logon(false);
}

bool SMTP::envelopeClean(Message& msg) const {
    if (hasControl(msg.SenderAddress()))
        return false;
    for (const auto& list : {msg.Receivers(), msg.CC(), msg.BCC()}) {
        for (qint16 i = 1; i <= list->Count(); ++i) {
            if (hasControl(list->Item(i)->EmailAddr()))
                return false;
        }
    }
    return true;
}

bool SMTP::attachmentsReadable(Message& msg) const {
    const auto attachs = msg.Attachs();
    for (qint16 i = 1; i <= attachs->Count(); ++i) {
        const QString path = attachs->Item(i)->FullName();
        if (!QFileInfo(path).isFile() || !QFileInfo(path).isReadable())
            return false;
    }
    return true;
}

bool SMTP::transaction(Message& msg) {
    progress(2);
    if (!command("MAIL FROM: <" + msg.SenderAddress().toUtf8() + ">") || !reply("2"))
        return false;
    for (const auto& list : {msg.Receivers(), msg.CC(), msg.BCC()}) {
        for (qint16 i = 1; i <= list->Count(); ++i) {
            if (!command("RCPT TO: <" + list->Item(i)->EmailAddr().toUtf8() + ">") || !reply("2"))
                return false;
        }
    }
    if (!command("DATA") || !reply("23"))
        return false;
    MimeWriter writer(
        msg, [this](const QByteArray& data) { return m_mst.Send(data); },
        [this](int id) { progress(id); });
    if (!writer.Write()) {
        if (m_mst.CurrentState() == qpxConnected) { // a file failed: the data must not end well
            raiseError(qpxIOErr);
            m_mst.Close();
        }
        return false;
    }
    if (!command("\r\n.") || !reply("2"))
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
    if (!envelopeClean(Msg)) {
        raiseError(qpxInvalidMailAddress);
        return false;
    }
    if (!attachmentsReadable(Msg)) {
        raiseError(qpxIOErr);
        return false;
    }
    if (!logon(true))
        return false;
    const QString saved = Msg.Content();
    const bool sent = transaction(Msg);
    Msg.Content(saved);
    return sent;
}

} // namespace Qpx
