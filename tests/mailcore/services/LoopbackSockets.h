#pragma once

#include <QFile>
#include <QList>
#include <QSet>
#include <QThread>

#include <functional>

// This machine's IPv4 TCP sockets as /proc/net/tcp lists them, to see from outside whether a
// peer on a loopback port was reached and whether its connection was closed.
class LoopbackSockets {
public:
    enum State { Established = 0x01, TimeWait = 0x06, Listen = 0x0A };

    struct Socket {
        quint16 LocalPort = 0;
        quint16 RemotePort = 0;
        int State = 0;
    };

    static QList<Socket> All() {
        QList<Socket> sockets;
        QFile file(QStringLiteral("/proc/net/tcp"));
        if (!file.open(QIODevice::ReadOnly))
            return sockets;
        file.readLine();
        while (!file.atEnd()) {
            const QList<QByteArray> parts = file.readLine().simplified().split(' ');
            if (parts.size() < 4)
                continue;
            sockets << Socket{Port(parts[1]), Port(parts[2]), parts[3].toInt(nullptr, 16)};
        }
        return sockets;
    }

    // The local ends of this machine's connections to the port, in any state: a connection
    // made and closed still shows for a while.
    static QSet<quint16> ClientPorts(quint16 port) {
        QSet<quint16> ports;
        for (const Socket& s : All()) {
            if (s.RemotePort == port)
                ports.insert(s.LocalPort);
        }
        return ports;
    }
    static bool Reached(quint16 port) { return !ClientPorts(port).isEmpty(); }
    // Whether a connection to the port was made since before (its ClientPorts then): one that
    // an earlier peer on the same port number closed may still show, in TIME_WAIT.
    static bool ReachedSince(quint16 port, const QSet<quint16>& before) {
        return !(ClientPorts(port) - before).isEmpty();
    }

    // The peer on the port holds no open connection any more, waiting up to two seconds for it
    // to take the close in.
    static bool PeerHoldsNoConnection(quint16 port) {
        for (int i = 0; i < 40; ++i) {
            const QList<Socket> sockets = All();
            if (std::none_of(sockets.begin(), sockets.end(), [&](const Socket& s) {
                    return s.LocalPort == port && s.State == Established;
                }))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

private:
    static quint16 Port(const QByteArray& address) {
        return quint16(address.mid(address.indexOf(':') + 1).toUInt(nullptr, 16));
    }
};
