#pragma once
// Every peer shortens the SMTP client's time-out for its test process, so that a client that
// waits on a silent or stuck peer fails within seconds instead of the shipped 30 minutes.
#include <QProcess>

namespace Peers {

class ClientTimeout {
public:
    static constexpr int Milliseconds = 20000;
    static void Apply();
};

// A peer process ends with the test process, even when the test is killed for taking too long.
void EndWithTest(QProcess& process);

} // namespace Peers
