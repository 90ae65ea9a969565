/*
 * Runs a program as a child process on three pipes, and gives tests scratch directories and plain
 * file helpers. runProgram forks, sets up the child's surroundings, and then one poll loop feeds
 * standard input and gathers both outputs until both have ended or the deadline passes. Only then
 * is the child reaped and its status worked out. SIGPIPE stays blocked in the calling thread from
 * after the fork until the pipes are closed.
 */
#include "support/ProgramRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <pthread.h>
#include <sstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace question::test {

namespace {

// Reads the flags first so that the others are kept. A blocking pipe could stall the loop while
// the child waits on another one.
void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

// Throws when a pipe or the fork fails; a setup failure in the child shows as exit status 125, 126
// or 127.
RunResult runProgram(const std::string& binary, const RunOptions& options) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork");
    if (child == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // Nothing of the test process leaks into the run: it starts with the
        // three standard streams only, as from a shell.
        close_range(3, ~0U, 0);
        // No controlling terminal: the run is a pure batch run.
        setsid();
        // A relative binary path is looked up from this directory, since execv comes later.
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
        // Removal comes first, so a name in both lists ends up set.
        for (const auto& name : options.unset) unsetenv(name.c_str());
        for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
        if (options.fileSizeLimit) {
            // An ignored signal stays ignored across execv, so a write past the limit fails with
            // an error instead of killing the run.
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.openFilesLimit) {
            rlimit limit{*options.openFilesLimit, *options.openFilesLimit};
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        if (!options.blockedSignals.empty()) {
            sigset_t blocked;
            sigemptyset(&blocked);
            for (int signal : options.blockedSignals) sigaddset(&blocked, signal);
            // The mask survives execv; these signals are added to those already blocked.
            sigprocmask(SIG_BLOCK, &blocked, nullptr);
        }
        if (options.userId) {
            gid_t group = static_cast<gid_t>(*options.userId);
            // The user goes last: once root is given up, the groups can no longer be changed.
            if (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(static_cast<uid_t>(*options.userId)) != 0)
                _exit(125);
        }
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (const auto& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        // Returns only on failure.
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held the outputs' write ends, its reads would never see their end.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // A run that ends before it has read all its input closes the pipe: the
    // write that finds it closed fails instead of ending the test with
    // SIGPIPE (blocked here only, after the fork, so the run has its own).
    sigset_t pipeSignal, previousMask;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);
    setNonBlocking(in[1]);
    setNonBlocking(out[0]);
    setNonBlocking(err[0]);

    RunResult result;
    std::size_t sent = 0;
    if (options.input.empty() && !options.keepInputOpen) {
        close(in[1]);
        in[1] = -1;
    }
    bool signalled = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        pollfd waits[3];
        int count = 0;
        if (outOpen) waits[count++] = {out[0], POLLIN, 0};
        if (errOpen) waits[count++] = {err[0], POLLIN, 0};
        // Input in pieces: the next one only once the program has read the
        // last, so that every read it makes ends where a piece ends.
        int unread = 0;
        // Counts the bytes still in the pipe; if that fails, the next piece goes out without
        // waiting.
        if (in[1] >= 0 && options.inputPieceSize > 0 && ioctl(in[1], FIONREAD, &unread) != 0) unread = 0;
        if (in[1] >= 0 && sent < options.input.size() && unread == 0) waits[count++] = {in[1], POLLOUT, 0};
        // Searches the whole output so far, so a text split over two reads is found.
        if (!signalled && !options.signalWhenOutput.empty() &&
            result.output.find(options.signalWhenOutput) != std::string::npos) {
            kill(child, options.signal);
            signalled = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            break;
        }
        // No event tells that the child has emptied the pipe, hence the 1 ms look while bytes are
        // unread. Otherwise 100 ms keeps the deadline checked during silence.
        poll(waits, static_cast<nfds_t>(count), unread > 0 ? 1 : 100);
        char buffer[65536];
        for (int i = 0; i < count; ++i) {
            if (waits[i].revents == 0) continue;
            if (waits[i].fd == in[1]) {
                std::size_t piece = options.input.size() - sent;
                // Ten bytes in pieces of 4 go as 4, 4 and 2.
                if (options.inputPieceSize > 0) piece = std::min(piece, options.inputPieceSize);
                ssize_t written = write(in[1], options.input.data() + sent, piece);
                if (written > 0) sent += static_cast<std::size_t>(written);
                // A full pipe is tried again; after any other error the rest of the input counts
                // as sent.
                if (written < 0 && errno != EAGAIN) sent = options.input.size();
                if (sent == options.input.size() && !options.keepInputOpen) {
                    close(in[1]);
                    in[1] = -1;
                }
                continue;
            }
            ssize_t got = read(waits[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                (waits[i].fd == out[0] ? result.output : result.errors).append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || (got < 0 && errno != EAGAIN)) {
                if (waits[i].fd == out[0]) outOpen = false;
                else errOpen = false;
            }
        }
    }
    // Closed before the wait, so a child still reading its input meets its end.
    if (in[1] >= 0) close(in[1]);
    close(out[0]);
    close(err[0]);
    const timespec now{0, 0};
    // Takes a pending SIGPIPE without waiting; restoring the mask would otherwise deliver it to
    // the test.
    while (sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {}
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    int status = 0;
    waitpid(child, &status, 0);
    // A run killed at the deadline by SIGKILL (9) gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

ScratchDirectory::ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "question-XXXXXX").string();
    // Fills in the X's in place, so pattern then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    // Gives back owner rights a test took from the directory, without which its entries could not
    // be removed. Errors are dropped, as a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened reads as empty.
std::string readFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << content;
}

// Follows symbolic links, so a dangling one counts as missing.
bool fileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::vector<std::string> filesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no set order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace question::test
