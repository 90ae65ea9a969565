#pragma once
// Where a script goes as it is made: the answer script and the answers by
// name are handed over piece by piece, so that printing one for a file of
// any size needs no copy of the whole. A run prints to standard output
// through a bounded buffer; a by-name run and the tests keep it in a string.

#include <string>
#include <string_view>

namespace question {

class ScriptSink {
public:
    virtual ~ScriptSink() = default;
    // The next bytes of the script; a sink that cannot take them throws,
    // which ends the making.
    virtual void add(std::string_view bytes) = 0;
};

class StringSink final : public ScriptSink {
public:
    void add(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

}  // namespace question
