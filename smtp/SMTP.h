#pragma once

#include "platform/securesocket/SecureSocket.h"
#include "smtp/Enums.h"
#include "smtp/Message.h"
#include "smtp/MimeWriter.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace Qpx {

// One blocking client connection to an SMTP server, direct or through a SOCKS5 proxy, plain,
// TLS from the first byte or upgraded by STARTTLS. Carries one SendMsg or one TestLogon per
// connection. Network, proxy and TLS failures come as Error; a refused reply only as a False
// result.
class SMTP : public QObject {
    Q_OBJECT
public:
    explicit SMTP(QObject* parent = nullptr);

    enuProxyType ProxyType() const { return qpxSocks5; }
    QString ProxyHost() const { return m_proxyHost; }
    void ProxyHost(const QString& value) { m_proxyHost = value; }
    qint32 ProxyPort() const { return m_proxyPort == 0 ? 1080 : m_proxyPort; }
    void ProxyPort(qint32 value) { m_proxyPort = value; }
    QString ProxyUser() const { return m_proxyUser; }
    void ProxyUser(const QString& value) { m_proxyUser = value; }
    QString ProxyPasswd() const { return m_proxyPasswd; }
    void ProxyPasswd(const QString& value) { m_proxyPasswd = value; }
    QString SMTPServer() const { return m_smtpServer; }
    void SMTPServer(const QString& value) { m_smtpServer = value; }
    qint32 SMTPPort() const { return m_mst.RemotePort(); }
    void LocalHost(const QString& value) { m_localHost = value; }
    QString LocalHost() const { return m_localHost; }
    void LocalPort(qint32 value) { m_localPort = value; }
    qint32 LocalPort() const { return m_localPort; }
    void SMTPUser(const QString& value) { m_smtpUser = value; }
    QString SMTPUser() const { return m_smtpUser; }
    void SMTPPasswd(const QString& value) { m_smtpPasswd = value; }
    QString SMTPPasswd() const { return m_smtpPasswd; }
    enuState State() const { return m_state; }
    enuErrCode ErrCode() const { return m_errCode; }
    QString ErrDesc() const { return m_errDesc; }
    enuProtocol Protocol() const { return m_protocol; }
    void Protocol(enuProtocol value) { m_protocol = value; }
    // The value of the X-CompanyURL header.
    QString CompanyURL() const { return m_companyURL; }
    void CompanyURL(const QString& value) { m_companyURL = value; }
    // The offset from UTC, in seconds, the Date header is written with; unset, the local zone
    // is read for each message. A send run sets it once for all its connections.
    void UtcOffset(std::optional<int> seconds) { m_utcOffset = seconds; }
    // After a refused send: the recipient the server refused (empty when it refused something
    // else) and the server's refusing reply, on one line; empty when the send failed otherwise
    // (a lost connection, a time-out: the Error event says which).
    QString RefusedRecipient() const { return m_refused; }
    QString LastReply() const;

    // The longest wait for a connection, a whole reply or a send, for every SMTP object of the
    // process: 30 minutes unless a test shortens it.
    static int SocketTimeout();
    static void SocketTimeout(int milliseconds);
    // The most a reply may hold; more ends the connection with a protocol error.
    static constexpr qsizetype MaxReplyLine = 64 * 1024;
    static constexpr int MaxReplyLines = 1000;
    static constexpr qsizetype MaxReply = 1024 * 1024;

    void Disconnect();
    bool SendMsg(Message& Msg);
    // Asked from a handler of Progress 13: the final dot is not sent and the connection is
    // closed, so the server drops the message; SendMsg returns False and raises no Error.
    void AbandonData() { m_abandonData = true; }
    void Connect(const QString& SMTPServer, qint32 SMTPPort = 0, const QString& LocalHost = {},
                 qint32 LocalPort = 0);
    bool TestLogon();

    // Another thread may shorten the waits on the server through cut (Platform::WaitCut).
    void WaitCut(std::shared_ptr<const Platform::WaitCut> cut) { m_mst.Cut(std::move(cut)); }
    // The last connection was given up because the cut ended a wait on the server: the server
    // may still hold what it was sent.
    bool WasCut() const { return m_mst.WasCut(); }

Q_SIGNALS:
    void Error(Qpx::enuErrCode ErrCode, QString ErrDesc);
    void StateChg(Qpx::enuState& NewState);
    void Progress(int ProgID, QString& ProgDesc);
    // The final dot went out; the server's answer has not come yet. Progress 13 comes just
    // before the dot, once every other byte of the data is sent.
    void DataEnded();

private:
    struct Envelope {
        QByteArray sender;
        // On the wire, each ended by a line feed: one block, not an object per recipient, for
        // a bulk message to many thousands.
        QByteArray recipients;
        // The recipients (from 0, To, then Cc, then Bcc) left out as a mailbox named before,
        // in ascending order: one RCPT per mailbox.
        QList<qsizetype> repeated;
    };

    void onSocketState();
    void onSocketError(int number, const QString& reason);
    void raiseError(enuErrCode code, const QString& reason = {});
    void progress(int id);
    bool command(const QByteArray& line);
    bool reply(const char* allowed);
    bool receiveReply();
    bool logon(bool withProgress);
    bool hello(const QByteArray& verb);
    QByteArray clientName() const;
    void replyTooLong();
    bool upgrade();
    bool transaction(Message& msg, const Envelope& envelope);
    // Nothing when an address cannot go on the wire; refused then holds it.
    std::optional<Envelope> envelope(Message& msg, QString& refused) const;
    // The address of the n-th RCPT of the envelope, from 0, as given.
    static QString recipientAddress(Message& msg, const Envelope& envelope, qsizetype n);
    bool attachmentsReadable(Message& msg) const;

    Platform::SecureSocket m_mst;
    QString m_proxyHost;
    qint32 m_proxyPort = 0;
    QString m_proxyUser;
    QString m_proxyPasswd;
    QString m_localHost;
    qint32 m_localPort = 0;
    QString m_smtpUser;
    QString m_smtpPasswd;
    enuState m_state = qpxClosed;
    enuErrCode m_errCode = enuErrCode(0);
    QString m_errDesc;
    QString m_smtpServer;
    QString m_companyURL = QString::fromLatin1(MimeWriter::CompanyURL);
    QString m_refused;
    std::optional<int> m_utcOffset;
    bool m_abandonData = false;
    enuProtocol m_protocol = qpxNone;
    QByteArray m_reply;
    QByteArray m_pending; // received bytes after the last whole reply
};

} // namespace Qpx
