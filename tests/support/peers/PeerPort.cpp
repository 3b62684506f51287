/*
 * Waits for a started peer to print its listening port and parses it.
 */
#include "tests/support/peers/PeerPort.h"

#include "tests/support/PollWait.h"

#include <QDeadlineTimer>

namespace Peers {

quint16 ReadPort(QProcess& process) {
    // One deadline covers both the start and every wait for output.
    const QDeadlineTimer deadline(Testing::BusyMachineMs);
    if (!process.waitForStarted(int(deadline.remainingTime())))
        return 0;
    while (!process.canReadLine())
        if (!process.waitForReadyRead(int(deadline.remainingTime())))
            return 0;
    const QByteArray line = process.readLine().trimmed();
    // "PORT 2525" gives 2525; any other line, or a number that does not fit, gives 0.
    return line.startsWith("PORT ") ? line.mid(5).toUShort() : 0;
}

} // namespace Peers
