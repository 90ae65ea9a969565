#pragma once
// Redirected standard input in-process: the bytes of an answer file as the
// reads of a file or a pipe bring them, in chunks, for the program's own
// reader of redirected input. With plain runs off, the reader's keys are
// taken one at a time; with them on, its runs of plain characters and whole
// plain lines are handed over whole, as in a real run (or its runs alone, so
// that the runs of whole lines are met too).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/KeySource.h"
#include "platform/Process.h"
#include "platform/RedirectedInput.h"

namespace question::test {

// The bytes as reads give them: `chunk` bytes a read (0: the whole input at
// once), and no event ever. A read that may wait comes only when the bytes
// already read are used up, as in a batch run that outpaces its pipe.
class RedirectedBytes : public InputBytes {
public:
    explicit RedirectedBytes(std::string bytes, std::size_t chunk = 0)
        : bytes_(std::move(bytes)), chunk_(chunk == 0 ? bytes_.size() + 1 : chunk) {}

    std::optional<std::size_t> read(std::span<char> room) override;
    std::optional<Key> waitReadable() override { return std::nullopt; }
    bool readable() override { return false; }
    std::optional<Key> takeEvents() override { return std::nullopt; }
    bool eventWaiting() override { return false; }

private:
    std::string bytes_;
    std::size_t chunk_;
    std::size_t position_ = 0;  // bytes read so far
};

enum class PlainRuns { Off, On, RunsOnly };

// The program's reader over an answer file's bytes, with its runs and whole
// lines given to the editor or held back.
class AnswerFileKeys : public KeySource {
public:
    AnswerFileKeys(std::string bytes, Process& process, PlainRuns runs, std::size_t chunk = 0);

    Key waitKey() override { return reader_.waitKey(); }
    bool keyWaiting() override { return reader_.keyWaiting(); }
    void discardTypeAhead() override { reader_.discardTypeAhead(); }
    void setPlainCharacters(const CharacterCodes& codes) override { reader_.setPlainCharacters(codes); }
    std::string_view takePlainRun() override;
    std::optional<std::string_view> takePlainLine() override;
    bool inputLeftAfterLine(bool lineEnded) const override { return reader_.inputLeftAfterLine(lineEnded); }
    long linesLeftAfterLine(bool lineEnded) const override { return reader_.linesLeftAfterLine(lineEnded); }
    std::size_t takeDroppedCharacters() override { return reader_.takeDroppedCharacters(); }

private:
    RedirectedInput reader_;
    PlainRuns runs_;
};

}  // namespace question::test
