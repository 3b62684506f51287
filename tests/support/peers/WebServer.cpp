#include "tests/support/peers/WebServer.h"

#include "tests/support/peers/ClientTimeout.h"
#include "tests/support/peers/TestCa.h"

#include <csignal>

namespace Peers {

WebServer::WebServer(const QString& folder, const QStringList& endless) {
    const TestCa& ca = TestCa::trusted();
    EndWithTest(m_process);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start("/usr/bin/python3", QStringList{CORVIMO_PEERS_DIR "/https_files.py", folder,
                                                    ca.certFile(), ca.keyFile()} +
                                            endless);
    if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(10000))
        m_port = m_process.readLine().trimmed().mid(5).toUShort();
}

WebServer::~WebServer() {
    stop();
}

QString WebServer::baseUrl() const {
    return QStringLiteral("https://127.0.0.1:%1/").arg(m_port);
}

void WebServer::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process.processId()), SIGKILL);
    m_process.waitForFinished(5000);
}

} // namespace Peers
