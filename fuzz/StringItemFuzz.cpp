// The string item of a one-item answer fed any line, against a model of the
// rule written as a walk over the characters, plus the properties an
// accepted item must have: it reads back as itself, and between double
// quotes (closed or not) it reads back as itself too.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "console/Keyboard.h"

using namespace question;
using question::fuzz::escaped;

namespace {

std::string shown(const std::optional<std::string>& item) {
    return item ? "\"" + escaped(*item) + "\"" : std::string("refused");
}

// The rule, walked character by character: leading spaces and tabs; a
// double quote opens a quoted item that runs to the next double quote or the
// end; otherwise the item runs to a comma or the end and loses its trailing
// spaces (not tabs); after the item only spaces and tabs may follow.
std::optional<std::string> modelItem(std::string_view text) {
    enum class State { Leading, Quoted, Unquoted, After } state = State::Leading;
    std::string item;
    std::size_t trailingSpaces = 0;
    for (char c : text) {
        switch (state) {
        case State::Leading:
            if (c == ' ' || c == '\t') break;
            if (c == '"') {
                state = State::Quoted;
                break;
            }
            state = State::Unquoted;
            [[fallthrough]];
        case State::Unquoted:
            if (c == ',') return std::nullopt;  // a second item
            item += c;
            trailingSpaces = c == ' ' ? trailingSpaces + 1 : 0;
            break;
        case State::Quoted:
            if (c == '"')
                state = State::After;
            else
                item += c;
            break;
        case State::After:
            if (c != ' ' && c != '\t') return std::nullopt;
            break;
        }
    }
    item.resize(item.size() - trailingSpaces);
    return item;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1024) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::optional<std::string> item = parseStringItem(text);
    const std::optional<std::string> model = modelItem(text);
    FUZZ_CHECK(item == model, "the string item follows its rule",
               "\"" + escaped(text) + "\" gives " + shown(item) + ", the rule says " + shown(model));
    if (!item) return 0;

    FUZZ_CHECK(item->size() <= text.size(), "an item is no longer than its answer");
    const std::size_t first = text.find_first_not_of(" \t");
    const bool quoted = first != std::string_view::npos && text[first] == '"';
    if (quoted) {
        FUZZ_CHECK(item->find('"') == std::string::npos, "a quoted item holds no double quote", shown(item));
    } else {
        FUZZ_CHECK(item->find(',') == std::string::npos, "an unquoted item holds no comma", shown(item));
        FUZZ_CHECK(item->empty() || item->back() != ' ', "an unquoted item has no trailing space", shown(item));
        FUZZ_CHECK(item->empty() || (item->front() != ' ' && item->front() != '\t'),
                   "an unquoted item has no leading blank", shown(item));
        // What was accepted, typed again as it came out, gives the same item.
        FUZZ_CHECK(parseStringItem(*item) == item, "an unquoted item reads back as itself", shown(item));
    }
    if (item->find('"') == std::string::npos) {
        FUZZ_CHECK(parseStringItem("\"" + *item + "\"") == item, "an item between double quotes reads back as itself",
                   shown(item));
        FUZZ_CHECK(parseStringItem(" \t\"" + *item) == item,
                   "an item after an unclosed double quote reads back as itself", shown(item));
    }
    return 0;
}
