#pragma once
// Redirected standard input in-process: the bytes of an answer file, turned
// into keys as the program turns them, arriving in chunks as reads of a
// file or a pipe bring them. The process is brought up to date before each
// chunk, as before a read that may wait. With plain runs off, every key is
// taken one at a time; with them on, runs of plain characters and whole
// plain lines are handed over whole, as the program's own source does (or
// runs alone, so that the runs of whole lines are met too).

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/KeySource.h"
#include "platform/Process.h"
#include "platform/RedirectedInput.h"

namespace question::test {

enum class PlainRuns { Off, On, RunsOnly };

class RedirectedBytes : public KeySource {
public:
    // chunk: bytes per read (0: the whole input at once).
    RedirectedBytes(std::string bytes, Process& process, PlainRuns runs, std::size_t chunk = 0);

    Key waitKey() override;
    bool keyWaiting() override;
    void discardTypeAhead() override {}
    std::string_view takePlainRun() override;
    std::optional<std::string_view> takePlainLine() override;

    std::size_t remaining() const { return bytes_.size() - position_; }

private:
    Process& process_;
    std::string bytes_;
    PlainRuns runs_;
    std::size_t chunk_;
    std::size_t position_ = 0;
    std::size_t available_ = 0;  // bytes read so far
    bool ended_ = false;
    RedirectedInput translator_;
};

}  // namespace question::test
