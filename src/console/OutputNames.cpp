#include "console/OutputNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <vector>

#include "console/RunTimeError.h"

namespace question {

namespace {

struct DeviceRow {
    const char* name;
    DeviceName device;
};

constexpr std::array deviceTable{
    DeviceRow{"KYBD", DeviceName::Keyboard}, DeviceRow{"SCRN", DeviceName::Screen},
    DeviceRow{"CONS", DeviceName::Console},  DeviceRow{"COM1", DeviceName::Com1},
    DeviceRow{"COM2", DeviceName::Com2},     DeviceRow{"LPT1", DeviceName::Lpt1},
    DeviceRow{"LPT2", DeviceName::Lpt2},     DeviceRow{"LPT3", DeviceName::Lpt3},
    DeviceRow{"PIPE", DeviceName::Pipe},
};

// Bytes no component may hold, besides those below 20h.
constexpr std::string_view refusedCharacters = "\"+,:;<=>[]|*?";

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

std::optional<DeviceName> deviceOf(std::string_view name) {
    if (name.size() < 5 || name[4] != ':') return std::nullopt;
    for (const auto& row : deviceTable)
        if (sameIgnoringCase(name.substr(0, 4), row.name)) return row.device;
    return std::nullopt;
}

bool isPrinter(DeviceName device) {
    return device == DeviceName::Lpt1 || device == DeviceName::Lpt2 || device == DeviceName::Lpt3;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// A typed component other than "." and "..": no refused byte, no dot at its
// start, at most one dot.
void checkComponent(std::string_view component) {
    for (char c : component) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || refusedCharacters.find(c) != std::string_view::npos) raiseError(err::badFileName);
    }
    if (component.front() == '.') raiseError(err::badFileName);
    if (std::count(component.begin(), component.end(), '.') > 1) raiseError(err::badFileName);
}

// The current directory as components. It comes from the system, not from
// the sysop, so its names are taken as they are, whatever bytes they hold.
std::vector<std::string> currentComponents(FileServices& files) {
    std::string directory;
    if (int result = files.currentDirectory(directory); result < 0)
        throw RunTimeError(err::deviceUnavailable, {}, -result);
    if (directory.empty() || directory.front() != '/') raiseError(err::deviceUnavailable);
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start < directory.size()) {
        std::size_t end = directory.find('/', start);
        if (end == std::string::npos) end = directory.size();
        if (end > start) components.emplace_back(directory.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

std::string normalisePath(std::string_view name, FileServices& files) {
    std::string_view rest = name;
    // A drive prefix names the one tree; any other colon is refused below.
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) rest = name.substr(2);

    std::vector<std::string> components;
    if (rest.empty() || !isSeparator(rest.front())) components = currentComponents(files);

    std::size_t start = 0;
    while (start < rest.size()) {
        std::size_t end = start;
        while (end < rest.size() && !isSeparator(rest[end])) ++end;
        std::string_view component = rest.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") continue;  // doubled separators name nothing
        if (component == "..") {
            if (components.empty()) raiseError(err::badFileName);  // above the root
            components.pop_back();
            continue;
        }
        checkComponent(component);
        components.emplace_back(component);
    }

    std::string path(components.empty() ? 1 : 0, '/');
    for (const auto& component : components) {
        path += '/';
        path += component;
    }
    // PATH_MAX counts the terminating null byte; a longer path the system
    // would refuse anyway, so it is refused here as a bad name.
    if (path.size() >= PATH_MAX) raiseError(err::badFileName);
    return path;
}

// A printer takes no option text but "BIN", after leading blanks.
void checkPrinterOption(std::string_view optionText) {
    std::size_t first = optionText.find_first_not_of(' ');
    std::string_view option = first == std::string_view::npos ? std::string_view{} : optionText.substr(first);
    if (!option.empty() && !sameIgnoringCase(option, "BIN")) raiseError(err::badFileName);
}

}  // namespace

OutputName resolveOutputName(std::string_view name, FileServices& files) {
    OutputName result;
    if (auto device = deviceOf(name)) {
        result.device = device;
        result.optionText = std::string(name.substr(5));
        if (isPrinter(*device)) checkPrinterOption(result.optionText);
        return result;
    }
    result.pathName = normalisePath(name, files);
    return result;
}

}  // namespace question
