#pragma once
// Key sources on Windows: the console's key records, or the bytes of
// redirected standard input. Both bring the console up to date before they
// wait, and both take the control events that came meanwhile: Ctrl-Break
// (and Ctrl-C from outside) is a break, closing the console a hang-up, log-off
// and shut-down a termination; a resize repaints.

#include <deque>
#include <optional>
#include <string>

#include "platform/KeySource.h"
#include "platform/RedirectedInput.h"
#include "platform/windows/ConsoleKeys.h"
#include "platform/windows/WindowsProcess.h"

namespace question {

// The key a control event makes, if any.
std::optional<Key> keyForCtrlEvent();

class ConsoleKeySource : public KeySource {
public:
    ConsoleKeySource(void* input, WindowsProcess& process) : input_(input), process_(process) {}

    Key waitKey() override;
    bool keyWaiting() override;
    void discardTypeAhead() override;

private:
    // Takes the records the console holds; with wait, first waits for one.
    // Returns a key when a control event made one.
    std::optional<Key> readRecords(bool wait);

    void* input_;
    WindowsProcess& process_;
    ConsoleKeyTranslator translator_;
    std::deque<Key> keys_;
    bool ended_ = false;
};

class StreamKeySource : public KeySource {
public:
    StreamKeySource(void* input, WindowsProcess& process) : input_(input), process_(process) {}

    Key waitKey() override;
    bool keyWaiting() override;
    void discardTypeAhead() override {}  // a script of answers keeps its bytes
    std::string_view takePlainRun() override;
    std::optional<std::string_view> takePlainLine() override;

private:
    bool fill();
    std::optional<Key> nextBuffered();

    void* input_;
    WindowsProcess& process_;
    RedirectedInput translator_;
    std::string buffer_;
    std::size_t position_ = 0;
    bool ended_ = false;
};

}  // namespace question
