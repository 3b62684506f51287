#include "tests/support/peers/CountingServer.h"

#include "tests/support/peers/ClientTimeout.h"

#include <QDeadlineTimer>

namespace Peers {

CountingServer::CountingServer() {
    ClientTimeout::Apply();
    EndWithTest(m_process);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start("/usr/bin/python3", {CORVIMO_PEERS_DIR "/counting_smtp.py"});
    if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(10000))
        m_port = m_process.readLine().trimmed().mid(5).toUShort();
}

CountingServer::~CountingServer() {
    m_process.kill();
    m_process.waitForFinished(5000);
}

QList<CountedMail> CountingServer::mails(int n) {
    for (QDeadlineTimer deadline(5000); !deadline.hasExpired();) {
        while (m_process.canReadLine()) {
            const QList<QByteArray> fields = m_process.readLine().trimmed().split(' ');
            if (fields.size() == 3 && fields[0] == "MAIL")
                m_mails.append({fields[1].toInt(), fields[2].toLongLong()});
        }
        if (m_mails.size() >= n)
            break;
        m_process.waitForReadyRead(int(deadline.remainingTime()));
    }
    return m_mails;
}

} // namespace Peers
