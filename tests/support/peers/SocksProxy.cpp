/*
 * Starts microsocks on a port found free beforehand and treats it as running only once a TCP
 * connection to that port succeeds.
 */
#include "tests/support/peers/SocksProxy.h"

#include "tests/support/PollWait.h"
#include "tests/support/peers/ClientTimeout.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace Peers {

namespace {

quint16 freePort() {
    // Lets the system pick a free local port; the probe closes at return, leaving the port for
    // microsocks.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

bool accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

} // namespace

SocksProxy::SocksProxy(const QString& user, const QString& password) {
    const quint16 port = freePort();
    QStringList args{"-i", "127.0.0.1", "-p", QString::number(port)};
    // Credentials are passed only with a non-empty user; otherwise the proxy asks for no
    // authentication.
    if (!user.isEmpty())
        args << "-u" << user << "-P" << password;
    ClientTimeout::Apply();
    EndWithTest(m_process);
    m_process.setStandardOutputFile(QProcess::nullDevice()); // it logs every connection
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start("microsocks", args);
    if (port == 0 || !m_process.waitForStarted(Testing::BusyMachineMs))
        return;
    // Polls every 20 ms until the port accepts, microsocks exits, or the deadline passes. In the
    // last two cases m_port stays 0, so isRunning is false.
    for (QDeadlineTimer deadline(Testing::BusyMachineMs); !deadline.hasExpired();
         QThread::msleep(20)) {
        if (m_process.state() != QProcess::Running)
            return;
        if (accepts(port)) {
            m_port = port;
            return;
        }
    }
}

SocksProxy::~SocksProxy() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

} // namespace Peers
