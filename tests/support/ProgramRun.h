#pragma once
// Runs the built program as a user runs it in a script: standard input from
// given bytes, standard output captured, in a chosen directory, with chosen
// environment and limits.

#include <map>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace question::test {

struct RunOptions {
    std::vector<std::string> arguments;           // the command line after the program's name
    std::string input;                            // standard input's bytes
    bool keepInputOpen = false;                   // after the input, standard input stays open (nothing more comes)
    std::size_t inputPieceSize = 0;               // >0: the input goes in pieces this big, each once the last is read
    std::string signalWhenOutput;                 // once standard output holds this text, `signal` is sent
    int signal = 0;
    std::string directory;                        // working directory (empty: the current one)
    std::map<std::string, std::string> environment;  // added to (or replacing in) the environment
    std::vector<std::string> unset;               // variables removed
    std::optional<rlim_t> fileSizeLimit;          // RLIMIT_FSIZE in bytes, SIGXFSZ ignored
    std::optional<rlim_t> openFilesLimit;         // RLIMIT_NOFILE
    std::optional<int> userId;                    // run as this user and group (needs root)
    std::vector<int> blockedSignals;              // blocked in the mask the run starts with
    int timeoutSeconds = 30;
};

struct RunResult {
    int status = -1;        // exit status, or 128 + signal when killed
    std::string output;     // standard output
    std::string errors;     // standard error
};

RunResult runProgram(const std::string& binary, const RunOptions& options);

// A scratch directory removed with everything in it when the object dies.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
bool fileExists(const std::string& path);
// The names of the entries a directory holds, sorted.
std::vector<std::string> filesIn(const std::string& directory);

}  // namespace question::test
