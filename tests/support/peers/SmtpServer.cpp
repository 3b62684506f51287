/*
 * Starts the SMTP peer with command-line flags built from SmtpServerOptions and then reads back
 * what it leaves in its spool folder. The constructor waits for the listening port. messages,
 * arrived, silent, logons and recipients inspect spool files, while release writes marker files
 * there for held messages. The spool is a temporary folder owned by the object and lives as long
 * as it does.
 */
#include "tests/support/peers/SmtpServer.h"

#include "tests/support/peers/ClientTimeout.h"
#include "tests/support/peers/PeerPort.h"
#include "tests/support/peers/TestCa.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Peers {

namespace {

// Any mode other than StartTls or Tls is passed as "plain".
QString modeName(SmtpMode mode) {
    switch (mode) {
    case SmtpMode::StartTls:
        return "starttls";
    case SmtpMode::Tls:
        return "tls";
    default:
        return "plain";
    }
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

SmtpServer::SmtpServer(const SmtpServerOptions& options) {
    QStringList args{CORVIMO_PEERS_DIR "/smtp_server.py", "--spool", m_spool.path(), "--mode",
                     modeName(options.mode)};
    if (options.mode != SmtpMode::Plain) {
        // A given certificate file also means its keyFile is used; otherwise both come from the
        // shared trusted test CA.
        const bool own = !options.certFile.isEmpty();
        args << "--cert" << (own ? options.certFile : TestCa::trusted().certFile()) << "--key"
             << (own ? options.keyFile : TestCa::trusted().keyFile());
    }
    for (auto it = options.users.begin(); it != options.users.end(); ++it)
        args << "--user" << it.key() + ':' + it.value();
    if (options.authRequired)
        args << "--auth-required";
    for (const QString& address : options.refuse)
        args << "--refuse" << address;
    if (!options.dataReply.isEmpty())
        args << "--data-reply" << options.dataReply;
    if (!options.authReply.isEmpty())
        args << "--auth-reply" << options.authReply;
    if (options.dropInData)
        args << "--drop-in-data";
    if (options.holdData)
        args << "--hold";
    for (const QString& address : options.holdFor)
        args << "--hold-for" << address;
    // Counts and delays of zero or less leave their flag out.
    if (options.holdInDataAfter > 0)
        args << "--hold-in-data" << QString::number(options.holdInDataAfter);
    if (options.silentConnection > 0)
        args << "--silent-connection" << QString::number(options.silentConnection);
    if (options.silentAfterData > 0)
        args << "--silent-after-data" << QString::number(options.silentAfterData);
    if (options.dataDelayMs > 0)
        args << "--data-delay" << QString::number(options.dataDelayMs / 1000.0);
    ClientTimeout::Apply();
    EndWithTest(m_process);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start("/usr/bin/python3", args);
    m_port = ReadPort(m_process);
}

SmtpServer::~SmtpServer() {
    // Skips the kill when the peer never started or has already ended.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

QList<ReceivedMail> SmtpServer::messages() const {
    QList<ReceivedMail> mails;
    const QDir dir(m_spool.path());
    // Each message is a metadata .json beside an .eml of the same stem; chopped(5) drops ".json",
    // so "x.json" pairs with "x.eml". Sorting by name sets the order.
    for (const QString& name : dir.entryList({"*.json"}, QDir::Files, QDir::Name)) {
        const QJsonObject meta = QJsonDocument::fromJson(readAll(dir.filePath(name))).object();
        ReceivedMail mail;
        mail.file = dir.filePath(name.chopped(5) + ".eml");
        mail.data = readAll(mail.file);
        mail.mailFrom = meta["mail_from"].toString();
        for (const QJsonValue& to : meta["rcpt_tos"].toArray())
            mail.rcptTos << to.toString();
        mail.authUser = meta["auth_user"].toString();
        mail.tls = meta["tls"].toBool();
        mail.resumed = meta["resumed"].toBool();
        mails << mail;
    }
    return mails;
}

int SmtpServer::arrived() const {
    // Counts marker files named h*.held, one per message that has come in.
    return int(QDir(m_spool.path()).entryList({"h*.held"}, QDir::Files).size());
}

void SmtpServer::release() {
    const QDir dir(m_spool.path());
    for (const QString& name : dir.entryList({"h*.held"}, QDir::Files)) {
        // For each held marker, creates the matching release file, so "h1.held" gets "h1.release".
        QFile release(dir.filePath(name.chopped(5) + ".release"));
        release.open(QIODevice::WriteOnly);
    }
}

bool SmtpServer::silent() const {
    // True once any file whose name starts with "silent" exists in the spool.
    return !QDir(m_spool.path()).entryList({"silent*"}, QDir::Files).isEmpty();
}

int SmtpServer::logons() const {
    QFile file(m_spool.filePath("logons"));
    if (!file.exists())
        return 0;
    // One logon per newline. No file yet means none, and an unreadable file gives -1.
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : -1;
}

int SmtpServer::recipients() const {
    QFile file(m_spool.filePath("recipients"));
    if (!file.exists())
        return 0;
    bool number = false;
    // The file holds one number; text that does not parse as an integer gives -1.
    const int count = file.open(QIODevice::ReadOnly) ? file.readAll().toInt(&number) : -1;
    return number ? count : -1;
}

QString PlainAccountLine(quint16 port) {
    // Eleven tab-separated fields, with the local port second and the empty strings kept as empty
    // fields.
    return QStringList{"127.0.0.1", QString::number(port), "N", "N", "",      "",
                       "Desk",      "desk@example.org",    "",  "",  "/SAEND"}
        .join(u'\t');
}

} // namespace Peers
