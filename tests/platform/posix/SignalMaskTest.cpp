// The mask the run was started with: the signals the run takes are
// unblocked when the handlers are installed, a signal ignored at the start
// stays ignored, and a signal that was waiting blocked is taken at once.
// In a child process, as the handlers and the mask are the process's.

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/Signals.h"

namespace question::test {
namespace {

bool blocked(int signal) {
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

TEST(SignalMask, TakenSignalsAreUnblockedAndIgnoredOnesStayIgnored) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sigset_t mask;
        sigemptyset(&mask);
        for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGWINCH, SIGURG, SIGSEGV}) sigaddset(&mask, signal);
        sigprocmask(SIG_BLOCK, &mask, nullptr);
        signal(SIGHUP, SIG_IGN);  // as nohup leaves it
        raise(SIGTERM);           // waiting, blocked, before the handlers are there
        installSignalHandlers();
        int faults = 0;
        for (int signal : {SIGTERM, SIGINT, SIGWINCH, SIGURG, SIGSEGV})
            if (blocked(signal)) faults |= 1;
        if (!endingSignalArrived() || takeSignal() != SIGTERM) faults |= 2;
        struct sigaction hangUp {};
        sigaction(SIGHUP, nullptr, &hangUp);
        if (hangUp.sa_handler != SIG_IGN) faults |= 4;
        _exit(faults);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "a taken signal is still blocked";
    EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the SIGTERM that waited is not taken";
    EXPECT_EQ(WEXITSTATUS(status) & 4, 0) << "an ignored SIGHUP is no longer ignored";
}

}  // namespace
}  // namespace question::test
