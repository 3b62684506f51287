/*
 * Runs counting_smtp.py under python3, takes its port through ReadPort, then parses its stdout
 * lines "MAIL recipients bytes [names]" into CountedMail records that pile up across calls to
 * mails().
 */
#include "tests/support/peers/CountingServer.h"

#include "tests/support/peers/ClientTimeout.h"
#include "tests/support/peers/PeerPort.h"

#include <QDeadlineTimer>

namespace Peers {

CountingServer::CountingServer(const CountingOptions& options) {
    ClientTimeout::Apply();
    EndWithTest(m_process);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{CORVIMO_PEERS_DIR "/counting_smtp.py"};
    if (options.names)
        args << "--names";
    // Seconds as a decimal: 1500 ms becomes "1.5".
    if (options.replyDelayMs > 0)
        args << "--reply-delay" << QString::number(options.replyDelayMs / 1000.0);
    if (!options.holdFile.isEmpty())
        args << "--hold-file" << options.holdFile;
    m_process.start("/usr/bin/python3", args);
    m_port = ReadPort(m_process);
}

CountingServer::~CountingServer() {
    m_process.kill();
    m_process.waitForFinished(5000);
}

QList<CountedMail> CountingServer::mails(int n, int waitMs) {
    for (QDeadlineTimer deadline(waitMs);;) {
        // A zero wait only pulls bytes already arrived into the buffer, so canReadLine sees them.
        m_process.waitForReadyRead(0); // take in what has arrived
        while (m_process.canReadLine()) {
            const QList<QByteArray> fields = m_process.readLine().trimmed().split(' ');
            // Other lines are skipped; an optional fourth field holds comma-separated names.
            if (fields.size() >= 3 && fields[0] == "MAIL")
                m_mails.append(
                    {fields[1].toInt(), fields[2].toLongLong(),
                     fields.size() > 3 ? QString::fromUtf8(fields[3]).split(u',') : QStringList()});
        }
        // m_mails keeps earlier calls' messages, so n counts all of them, not just new ones.
        if (m_mails.size() >= n || deadline.hasExpired())
            break;
        m_process.waitForReadyRead(int(deadline.remainingTime()));
    }
    return m_mails;
}

} // namespace Peers
