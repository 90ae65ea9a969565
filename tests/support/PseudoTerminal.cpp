/*
 * Drives a program through a pseudo-terminal from the master side: starts it on the other side,
 * sends it keys and gathers what it writes. The reading methods and send append to one output
 * buffer that is never cut, so an offset taken from its size stays good for a later waitForOutput.
 * The constructor makes the terminal, so a size can be set before start. start hands back only a
 * process id, which the caller passes to waitForChild. hangUp gives up the master side, so the
 * calls that use the terminal belong before it.
 */
#include "support/PseudoTerminal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace question::test {

PseudoTerminal::PseudoTerminal() {
    // O_NOCTTY keeps the terminal from becoming the test process's own controlling terminal.
    // grantpt and unlockpt must both succeed before the other side can be opened by name.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("pty");
    name_ = ptsname(master_);
}

void PseudoTerminal::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
}

pid_t PseudoTerminal::start(const std::string& binary, const std::string& directory,
                            const TerminalRunOptions& options) {
    // Everything the child needs, made before the fork.
    std::vector<std::string> argumentText = {binary};
    argumentText.insert(argumentText.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    // The pointers aim into argumentText, which must be complete by now: a later insertion could
    // move the strings.
    for (auto& argument : argumentText) argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t child = fork();
    // The parent leaves here with the child's id, or with -1 when fork failed; everything below
    // runs in the child.
    if (child != 0) return child;
    setsid();  // a session of its own, with no controlling terminal
    // A session leader without a controlling terminal could gain one by opening this; O_NOCTTY
    // prevents that.
    int slave = open(name_.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0 || chdir(directory.c_str()) != 0) _exit(126);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(slave, fd);
    close(slave);
    // The terminal stays as standard input. A relative outputFile lands in `directory`, since
    // chdir has already happened.
    if (!options.outputFile.empty()) {
        int output = open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (output < 0) _exit(126);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        close(output);
    }
    // If the child kept this copy, hangUp in the test would not be the last close and the program
    // would never see its terminal go away.
    close(master_);
    for (const auto& name : options.unset) unsetenv(name.c_str());
    for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
    execv(binary.c_str(), argv.data());
    _exit(127);
}

// Each pass searches again from `from`, so a text that arrives in two reads is found. With "ready"
// already received and `from` 5, only a second "ready" counts. The result is also false when
// reading fails, as it does once no one holds the other side.
bool PseudoTerminal::waitForOutput(const std::string& text, std::size_t from) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output_.size() < from || output_.find(text, from) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        pollfd wait{master_, POLLIN, 0};
        if (poll(&wait, 1, 50) > 0) {
            char buffer[4096];
            ssize_t count = read(master_, buffer, sizeof buffer);
            if (count > 0)
                output_.append(buffer, static_cast<std::size_t>(count));
            else if (count < 0 && errno != EINTR && errno != EAGAIN)
                return false;
        }
    }
    return true;
}

void PseudoTerminal::readRest() {
    for (;;) {
        pollfd wait{master_, POLLIN, 0};
        // The 200 ms start anew after each read, so a program that is still running and pauses
        // longer ends the reading early.
        if (poll(&wait, 1, 200) <= 0) return;
        char buffer[4096];
        ssize_t count = read(master_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;  // EIO: no one holds the other side any more
        output_.append(buffer, static_cast<std::size_t>(count));
    }
}

void PseudoTerminal::send(const std::string& bytes) {
    // What the program writes meanwhile is read, so that neither side waits
    // for the other when much is sent.
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        pollfd wait{master_, POLLIN | POLLOUT, 0};
        // If the terminal is ready for neither reading nor writing for a second, the rest stays
        // unsent, and the caller is not told.
        if (poll(&wait, 1, 1000) <= 0) return;
        if (wait.revents & POLLIN) {
            char buffer[4096];
            ssize_t count = read(master_, buffer, sizeof buffer);
            if (count > 0) output_.append(buffer, static_cast<std::size_t>(count));
        }
        if (wait.revents & POLLOUT) {
            // At most 1024 bytes go in one pass, so that output is read in between: 2500 bytes
            // take at least three passes.
            ssize_t written = write(master_, bytes.data() + sent, std::min<std::size_t>(bytes.size() - sent, 1024));
            if (written < 0 && errno != EINTR && errno != EAGAIN) return;
            if (written > 0) sent += static_cast<std::size_t>(written);
        }
        // Checked last, so that output which arrived together with the hang-up is still read in
        // this pass.
        if (wait.revents & (POLLHUP | POLLERR)) return;
    }
}

bool PseudoTerminal::sendUnread(const std::string& bytes, int patienceMs) {
    // Never blocked in a write: what the terminal cannot take now waits.
    const int flags = fcntl(master_, F_GETFL);
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    std::size_t sent = 0;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
    while (sent < bytes.size() && std::chrono::steady_clock::now() < giveUp) {
        ssize_t written = write(master_, bytes.data() + sent, bytes.size() - sent);
        if (written < 0 && errno != EINTR && errno != EAGAIN) break;
        if (written > 0) {
            sent += static_cast<std::size_t>(written);
            // Patience counts from the last bytes taken, not from the start, so a slow reader may
            // make the whole call last much longer than patienceMs.
            giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
        } else {
            // With no descriptors, poll is just a sleep of 20 ms.
            poll(nullptr, 0, 20);
        }
    }
    // The other methods expect the descriptor as it was, so its flags are put back on success and
    // failure alike.
    fcntl(master_, F_SETFL, flags);
    return sent == bytes.size();
}

termios PseudoTerminal::settings() const {
    // Asked of this side, the system answers with the other side's settings
    // (opening that side would hang up the terminal when it is closed again).
    termios settings{};
    tcgetattr(master_, &settings);
    return settings;
}

void PseudoTerminal::hangUp() {
    if (master_ >= 0) close(master_);
    // Makes a second call, such as the destructor's after an explicit hangUp, do nothing; the old
    // number may by then belong to another open file.
    master_ = -1;
}

// Looks every 20 ms without blocking. Call it once per child: a successful wait releases the
// process id.
int waitForChild(pid_t child, int timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Waits without WNOHANG, so the killed child is gone and leaves no zombie when -1 is
            // returned.
            waitpid(child, &status, 0);
            return -1;
        }
        poll(nullptr, 0, 20);
    }
}

}  // namespace question::test
