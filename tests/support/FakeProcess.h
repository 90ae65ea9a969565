#pragma once
// A process with chosen redirections and environment that records what the
// program sends to standard output and to the terminal.

#include <map>
#include <string>
#include <vector>

#include "platform/Process.h"

namespace question::test {

class FakeProcess : public Process {
public:
    FakeProcess(bool inputRedirected = false, bool outputRedirected = false)
        : inputRedirected_(inputRedirected), outputRedirected_(outputRedirected) {}

    bool inputRedirected() const override { return inputRedirected_; }
    bool outputRedirected() const override { return outputRedirected_; }
    bool inputIsLineTerminal() const override { return lineTerminal; }
    bool inputEchoedOnOutput() const override { return lineTerminal && outputEchoesInput; }
    std::optional<std::string> environment(const std::string& name) const override;
    void writeOutput(std::string_view bytes) override { output.append(bytes); }
    // Each line as a UTF-8 standard error shows it.
    void writeDiagnostic(const ErrorLine& line) override { diagnostics.push_back(line.shown({})); }
    void bell() override { ++bells; }
    void present() override { ++presents; }
    void hold(std::chrono::milliseconds duration) override { holds.push_back(duration); }
    // Every reading of the clock moves it on by clockStep: by default a
    // second, as if each key came from a slow typist.
    std::chrono::steady_clock::time_point now() const override {
        clock += clockStep;
        return clock;
    }

    // A dumb terminal in its own line mode as standard input, and, with
    // outputEchoesInput, as standard output too.
    bool lineTerminal = false;
    bool outputEchoesInput = false;
    std::map<std::string, std::string> variables;
    std::string output;
    std::vector<std::string> diagnostics;  // the lines for standard error
    int bells = 0;
    int presents = 0;
    std::vector<std::chrono::milliseconds> holds;
    mutable std::chrono::steady_clock::time_point clock{};
    std::chrono::milliseconds clockStep{1000};

private:
    bool inputRedirected_;
    bool outputRedirected_;
};

}  // namespace question::test
