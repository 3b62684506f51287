/*
 * Starts the stalling TLS peer with a mode name and the trusted test CA's key pair, then follows
 * the STALLED lines it prints on standard output. waitStalled blocks for one such line, and stalls
 * counts those already buffered.
 */
#include "tests/support/peers/StallingTlsServer.h"

#include "tests/support/peers/ClientTimeout.h"
#include "tests/support/peers/PeerPort.h"
#include "tests/support/peers/TestCa.h"

#include <QDeadlineTimer>

#include <csignal>

namespace Peers {

namespace {

QString ModeName(StallingTlsServer::Mode mode) {
    // Maps each Mode to the name the peer takes on its command line.
    switch (mode) {
    case StallingTlsServer::Mode::HalfRecord:
        return QStringLiteral("half-record");
    case StallingTlsServer::Mode::LateRest:
        return QStringLiteral("late-rest");
    case StallingTlsServer::Mode::NoGreeting:
        return QStringLiteral("no-greeting");
    case StallingTlsServer::Mode::NoHandshake:
        return QStringLiteral("no-handshake");
    }
    return {};
}

} // namespace

StallingTlsServer::StallingTlsServer(Mode mode) {
    const TestCa& ca = TestCa::trusted();
    EndWithTest(m_process);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start("/usr/bin/python3", {CORVIMO_PEERS_DIR "/stalling_tls.py", ModeName(mode),
                                         ca.certFile(), ca.keyFile()});
    m_port = ReadPort(m_process);
}

StallingTlsServer::~StallingTlsServer() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process.processId()), SIGKILL);
    m_process.waitForFinished(5000);
}

bool StallingTlsServer::waitStalled(int ms) {
    // Reads lines until a STALLED one, waiting for more output while time remains. It returns
    // false at the deadline or when no more output comes. Lines consumed here are not added to the
    // count that stalls returns.
    for (const QDeadlineTimer deadline(ms); !deadline.hasExpired();) {
        while (m_process.canReadLine()) {
            if (m_process.readLine().trimmed() == "STALLED")
                return true;
        }
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return false;
}

int StallingTlsServer::stalls() {
    // Reads only lines already buffered, which grow only while the calling thread runs its events.
    // The count adds up across calls.
    while (m_process.canReadLine())
        if (m_process.readLine().trimmed() == "STALLED")
            ++m_stalls;
    return m_stalls;
}

} // namespace Peers
