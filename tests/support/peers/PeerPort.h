#pragma once
#include <QProcess>

namespace Peers {

// The port a started peer prints on its first line ("PORT <n>") once it listens: waited for
// until the line comes or the peer ends, not for a fixed short time, as a peer beside other
// work may be slow to start. 0 when it never came.
quint16 ReadPort(QProcess& process);

} // namespace Peers
