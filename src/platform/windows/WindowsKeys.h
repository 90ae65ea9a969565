#pragma once
// Key sources on Windows: the console's key records, or the bytes of
// redirected standard input. Both bring the console up to date before they
// wait, and both take the control events that came meanwhile: Ctrl-Break
// (and Ctrl-C from outside) is a break, closing the console a hang-up,
// shut-down a termination; a resize repaints.

#include <deque>
#include <memory>
#include <optional>
#include <span>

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

// Redirected standard input, as the reader of redirected input reads it.
class StreamBytes : public InputBytes {
public:
    explicit StreamBytes(void* input) : input_(input) {}

    std::optional<std::size_t> read(std::span<char> room) override;
    // The read itself waits, and a control event cuts it short.
    std::optional<Key> waitReadable() override { return std::nullopt; }
    bool readable() override;
    std::optional<Key> takeEvents() override { return keyForCtrlEvent(); }
    bool eventWaiting() override;

private:
    void* input_;
};

// The key source of redirected standard input.
std::unique_ptr<RedirectedInput> streamKeySource(void* input, WindowsProcess& process);

}  // namespace question
