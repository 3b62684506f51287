/*
 * Starts the recording SOCKS peer, reads its port, and gathers the connection lines it prints
 * whenever a test asks.
 */
#include "tests/support/peers/RecordingProxy.h"

#include "tests/support/peers/ClientTimeout.h"
#include "tests/support/peers/PeerPort.h"

namespace Peers {

RecordingProxy::RecordingProxy() {
    ClientTimeout::Apply();
    EndWithTest(m_process);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start("/usr/bin/python3", {CORVIMO_PEERS_DIR "/socks_recorder.py"});
    m_port = ReadPort(m_process);
}

RecordingProxy::~RecordingProxy() {
    m_process.kill();
    m_process.waitForFinished(5000);
}

QStringList RecordingProxy::connections() {
    // Waits at most 100 ms for fresh output, then takes only complete lines. The list grows across
    // calls, and each entry drops the 11-character "CONNECTION " prefix.
    m_process.waitForReadyRead(100);
    while (m_process.canReadLine()) {
        const QString line = QString::fromUtf8(m_process.readLine().trimmed());
        if (line.startsWith(u"CONNECTION "))
            m_connections << line.mid(11);
    }
    return m_connections;
}

} // namespace Peers
