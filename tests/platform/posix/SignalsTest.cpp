// The signal handling of the run, in a child process of its own (the
// handlers are process-wide): the order in which signals are taken, and a
// call that may block (opening a FIFO nobody reads) ended by a signal that
// ends the run, whether it came while the call waited or just before it.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/posix/PosixEnding.h"
#include "platform/posix/Signals.h"
#include "support/ProgramRun.h"

namespace question::test {
namespace {

// Runs body in a child with the handlers installed; its exit status, or -1
// when it did not end within a few seconds (then it is killed).
int inChild(const std::function<int()>& body, const std::function<void(pid_t)>& fromOutside = {}) {
    pid_t child = fork();
    if (child < 0) return -2;
    if (child == 0) {
        installSignalHandlers();
        _exit(body());
    }
    if (fromOutside) fromOutside(child);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool waitsInOpen(pid_t pid) {
    std::string call = readFile("/proc/" + std::to_string(pid) + "/syscall");
    long number = call.empty() || call.starts_with("running") ? -1 : std::strtol(call.c_str(), nullptr, 10);
#ifdef SYS_open
    if (number == SYS_open) return true;
#endif
    return number == SYS_openat;
}

// 0 when opening the FIFO was cut short with EINTR.
int openCutShort(const std::string& fifo) {
    long fd = retryUnlessEnding([&] { return ::open(fifo.c_str(), O_WRONLY); });
    return fd < 0 && errno == EINTR ? 0 : 1;
}

// Each signal that ends the run is the program's cause of the end, and its
// status is what a shell reports for a process that signal ended.
TEST(Signals, EachEndingSignalIsItsCauseWithTheShellsStatus) {
    struct Case {
        int signal;
        Ending ending;
    };
    for (const Case& c :
         {Case{SIGINT, {EndingCause::Break}}, Case{SIGHUP, {EndingCause::HangUp}},
          Case{SIGTERM, {EndingCause::Terminate}}, Case{SIGQUIT, {EndingCause::Quit}},
          Case{SIGUSR1, {EndingCause::OtherSignal, SIGUSR1}}, Case{SIGALRM, {EndingCause::OtherSignal, SIGALRM}}}) {
        EXPECT_EQ(endingForSignal(c.signal), c.ending) << c.signal;
        EXPECT_EQ(endingStatus(endingForSignal(c.signal)), 128 + c.signal) << c.signal;
    }
    EXPECT_EQ(endingStatus({EndingCause::TerminalGone}), 128 + SIGHUP);
}

TEST(Signals, EndingSignalsAreTakenInTheOrderTheyCame) {
    int status = inChild([] {
        raise(SIGUSR2);
        raise(SIGWINCH);
        raise(SIGTERM);
        raise(SIGUSR1);
        int expected[] = {SIGUSR2, SIGWINCH, SIGTERM, SIGUSR1, 0};
        for (int signal : expected)
            if (takeSignal() != signal) return 1;
        return endingSignalArrived() ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
}

TEST(Signals, IgnoredPipeAndFileSizeSignalsAndNoEndingSignalBeforeOne) {
    int status = inChild([] {
        raise(SIGPIPE);
        raise(SIGXFSZ);
        raise(SIGWINCH);
        if (endingSignalArrived()) return 1;
        return takeSignal() == SIGWINCH && takeSignal() == 0 ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
}

TEST(Signals, SignalWhileAnOpenWaitsCutsItShort) {
    ScratchDirectory dir;
    const std::string fifo = dir.file("ff");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int status = inChild([&] { return openCutShort(fifo); },
                         [&](pid_t child) {
                             // Once it waits in the open (no reader comes).
                             auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                             while (!waitsInOpen(child) && std::chrono::steady_clock::now() < deadline)
                                 std::this_thread::sleep_for(std::chrono::milliseconds(10));
                             kill(child, SIGTERM);
                         });
    EXPECT_EQ(status, 0) << "-1: the open went on waiting";
}

// The signal is there before the call begins: the call still does not wait
// for ever.
TEST(Signals, SignalJustBeforeAnOpenStillEndsIt) {
    ScratchDirectory dir;
    const std::string fifo = dir.file("ff");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGUSR1}) {
        SCOPED_TRACE(signal);
        int status = inChild([&] {
            raise(signal);
            return openCutShort(fifo);
        });
        EXPECT_EQ(status, 0) << "-1: the open went on waiting";
    }
}

// A signal that does not end the run and interrupts the open (SIGURG, which
// has no restart) leaves it waiting, and the reader that comes then lets it
// through.
TEST(Signals, OtherSignalsLeaveTheOpenWaiting) {
    ScratchDirectory dir;
    const std::string fifo = dir.file("ff");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int reader = -1;
    int status = inChild(
        [&] {
            long fd = retryUnlessEnding([&] { return ::open(fifo.c_str(), O_WRONLY); });
            return fd >= 0 ? 0 : 1;
        },
        [&](pid_t child) {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!waitsInOpen(child) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            kill(child, SIGURG);
            kill(child, SIGWINCH);
            reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        });
    if (reader >= 0) close(reader);
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace question::test
