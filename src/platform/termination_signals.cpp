/*
 * Turns SIGTERM, SIGINT and SIGHUP into the Qt signal received(). The handler writes the signal's
 * number as one byte into a socket pair, and a notifier on the other end has the event loop call
 * readPending(), which emits it. The pair is global because a signal handler is given no object.
 */
#include "platform/termination_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace albrisa {

namespace {

constexpr std::array handledSignals{SIGTERM, SIGINT, SIGHUP};

// The pipe from the handler to the event loop: [0] is read by the notifier, [1] written by the
// handler.
std::array<int, 2> pipeEnds{-1, -1};

extern "C" void forwardSignal(int signal) {
    // The interrupted code may be about to check errno, which write() can change.
    const int savedErrno = errno;
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(pipeEnds[1], &number, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds.data()) !=
        0) {
        return;
    }
    struct sigaction action{};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : handledSignals) {
        ::sigaction(signal, &action, nullptr);
    }
    notifier_ = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::readPending);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_) {
        return;
    }
    // Default handling returns before the descriptors close, so forwardSignal() cannot write to a
    // closed one.
    for (const int signal : handledSignals) {
        ::signal(signal, SIG_DFL);
    }
    notifier_.reset();
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds = {-1, -1};
}

void TerminationSignals::readPending() {
    unsigned char number = 0;
    // The socket is non-blocking, so the loop ends once it is drained instead of stalling the
    // event loop.
    while (::read(pipeEnds[0], &number, 1) == 1) {
        emit received(number);
    }
}

} // namespace albrisa
