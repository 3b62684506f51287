/*
 * Runs https_files.py under python3 with the trusted test CA's server certificate and key, learns
 * its port from the process, and kills the process on stop() or destruction; release() writes one
 * line to the script's input.
 */
#include "tests/support/peers/WebServer.h"

#include "tests/support/peers/ClientTimeout.h"
#include "tests/support/peers/PeerPort.h"
#include "tests/support/peers/TestCa.h"

#include <csignal>

namespace Peers {

WebServer::WebServer(const QString& folder, const QStringList& endless, const QStringList& held) {
    // Taken first so the CA exists and SSL_CERT_FILE is set before the server or any client in the
    // test uses TLS.
    const TestCa& ca = TestCa::trusted();
    EndWithTest(m_process);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{CORVIMO_PEERS_DIR "/https_files.py", folder, ca.certFile(), ca.keyFile()};
    for (const QString& name : endless)
        arguments << QStringLiteral("endless:") + name;
    for (const QString& name : held)
        arguments << QStringLiteral("held:") + name;
    m_process.start("/usr/bin/python3", arguments);
    m_port = ReadPort(m_process);
}

WebServer::~WebServer() {
    stop();
}

QString WebServer::baseUrl() const {
    return QStringLiteral("https://127.0.0.1:%1/").arg(m_port);
}

void WebServer::release() {
    m_process.write("release\n");
    m_process.waitForBytesWritten(5000);
}

void WebServer::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process.processId()), SIGKILL);
    m_process.waitForFinished(5000);
}

} // namespace Peers
