/*
 * Passes SIGTERM and SIGHUP to the event loop through a socket pair: the handler sets a flag and
 * writes one byte into one end, and the notifier on the other end reads it on the owning thread
 * and emits Received.
 */
#include "platform/process/TerminationSignal.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform {

namespace {

int pipeEnds[2] = {-1, -1};
volatile sig_atomic_t requested = 0;

void OnTerm(int) {
    requested = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
}

} // namespace

TerminationSignal::TerminationSignal(QObject* parent) : QObject(parent) {
    // If the pair cannot be made, no handler is installed, so Requested stays false and Received
    // never comes.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0)
        return;
    notifier_ = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(pipeEnds[1], &byte, 1);
        Q_EMIT Received();
    });
    struct sigaction action {};
    action.sa_handler = OnTerm;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls cut short by the handler start again instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

TerminationSignal::~TerminationSignal() {
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
}

bool TerminationSignal::Requested() {
    return requested != 0;
}

} // namespace Platform
