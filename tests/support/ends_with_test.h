#pragma once

#include <QProcess>

#include <functional>
#include <utility>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace albrisa::test {

// Makes a process the test starts end with the test: the kernel sends it SIGTERM when the
// test's thread that started it ends, even by a crash, so an aborted test leaves no server
// behind to hold the runner's output open. `alsoInChild` runs in the child too, after that.
inline void endWithTest(QProcess& process, std::function<void()> alsoInChild = {}) {
    const pid_t test = getpid();
    process.setChildProcessModifier([test, alsoInChild = std::move(alsoInChild)] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The test may have ended before the line above.
        if (getppid() != test) {
            _exit(1);
        }
        if (alsoInChild) {
            alsoInChild();
        }
    });
}

} // namespace albrisa::test
