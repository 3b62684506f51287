/*
 * Caps the SMTP client's socket time-out and has each peer process killed once the test process
 * dies.
 */
#include "tests/support/peers/ClientTimeout.h"

#include "smtp/SMTP.h"

#include <csignal>
#include <sys/prctl.h>

namespace Peers {

void ClientTimeout::Apply() {
    // Only lowers it: a shorter time-out already set stays.
    if (Qpx::SMTP::SocketTimeout() > Milliseconds)
        Qpx::SMTP::SocketTimeout(Milliseconds);
}

void EndWithTest(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

} // namespace Peers
