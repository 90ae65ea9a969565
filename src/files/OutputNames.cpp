#include "files/OutputNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdio>
#include <vector>

#include "errors/RunTimeError.h"

namespace question {

namespace {

// The option text of a printer was checked with the name. A serial port's
// is not used: the port keeps the speed and framing it has (stty sets them);
// only the output processing is turned off.
constexpr std::array deviceTable{
    DeviceRow{"KYBD", DeviceName::Keyboard, ChannelKind::Console, 255, LineEnd::CrLf, err::badFileMode, {}, 0},
    DeviceRow{"SCRN", DeviceName::Screen, ChannelKind::Screen, 0, LineEnd::ScreenLine, 0, {}, 0},
    DeviceRow{"CONS", DeviceName::Console, ChannelKind::Console, 255, LineEnd::CrLf, 0, {}, 0},
    DeviceRow{"COM1", DeviceName::Com1, ChannelKind::Serial, 255, LineEnd::Cr, 0, Port::Serial, 1},
    DeviceRow{"COM2", DeviceName::Com2, ChannelKind::Serial, 255, LineEnd::Cr, 0, Port::Serial, 2},
    DeviceRow{"LPT1", DeviceName::Lpt1, ChannelKind::Printer, 80, LineEnd::CrLf, 0, Port::Printer, 1},
    DeviceRow{"LPT2", DeviceName::Lpt2, ChannelKind::Printer, 80, LineEnd::CrLf, 0, Port::Printer, 2},
    DeviceRow{"LPT3", DeviceName::Lpt3, ChannelKind::Printer, 80, LineEnd::CrLf, 0, Port::Printer, 3},
    DeviceRow{"PIPE", DeviceName::Pipe, ChannelKind::Console, 255, LineEnd::CrLf, err::deviceUnavailable, {}, 0},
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

bool isPrinter(DeviceName device) { return deviceRow(device).kind == ChannelKind::Printer; }

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// "Bad file name", with the rule the name broke for the line on standard
// error: the report on the screen names no rule.
[[noreturn]] void refuseName(std::string rule) { throw RunTimeError(err::badFileName, {}, std::move(rule)); }

// No byte below 20h and none of the refused characters.
void checkCharacters(std::string_view component) {
    for (char c : component) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
            char code[3];
            std::snprintf(code, sizeof code, "%02X", byte);
            refuseName(std::string("the control character ") + code + "h");
        }
        if (refusedCharacters.find(c) != std::string_view::npos) refuseName(std::string("the character '") + c + "'");
    }
}

// A typed component other than "." and "..": no refused byte, no dot at its
// start, at most one dot.
void checkComponent(std::string_view component) {
    checkCharacters(component);
    if (component.front() == '.') refuseName("a name part begins with a dot");
    if (std::count(component.begin(), component.end(), '.') > 1) refuseName("a second dot in one name part");
}

bool isDriveLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool hasDrive(std::string_view name) { return name.size() >= 2 && name[1] == ':' && isDriveLetter(name[0]); }

// Two separators at the start: a network share, \\server\share, on a system
// with drives of its own.
bool isShareName(std::string_view name) { return name.size() >= 2 && isSeparator(name[0]) && isSeparator(name[1]); }

// The components of a directory the system gave, split at its separators.
std::vector<std::string> splitDirectory(std::string_view text, bool backslashSeparates) {
    auto separates = [backslashSeparates](char c) { return c == '/' || (backslashSeparates && c == '\\'); };
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && !separates(text[end])) ++end;
        if (end > start) components.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

// A directory as the system gives it. Where it keeps drives of its own
// (Windows), a directory begins with its root: a drive ("C:\tk\work") or a
// network share ("\\server\share\dir"), and its names are separated by
// backslashes; on POSIX it is a path of the one tree ("/home/sysop").
struct Directory {
    bool readable = false;
    std::string reason;  // why it could not be read, when the system said
    std::string root;    // "C:" (its letter in capitals), "\\server\share", or empty: the one tree
    std::vector<std::string> components;

    bool onDrives() const { return !root.empty(); }
    char drive() const { return root.size() == 2 && root[1] == ':' ? root[0] : 0; }
};

// The directory comes from the system, not from the sysop, so its names are
// taken as they are, whatever bytes they hold.
Directory parseDirectory(std::string_view text) {
    Directory directory;
    if (hasDrive(text)) {
        directory.root = std::string(1, upper(text[0])) + ":";
        text.remove_prefix(2);
        if (text.empty() || !isSeparator(text.front())) return directory;
        directory.components = splitDirectory(text, true);
    } else if (isShareName(text)) {
        std::vector<std::string> components = splitDirectory(text, true);
        if (components.size() < 2) return directory;
        directory.root = "\\\\" + components[0] + "\\" + components[1];
        directory.components.assign(components.begin() + 2, components.end());
    } else {
        if (text.empty() || text.front() != '/') return directory;
        directory.components = splitDirectory(text, false);
    }
    directory.readable = true;
    return directory;
}

Directory currentDirectory(FileServices& files) {
    std::string text;
    if (FileResult result = files.currentDirectory(text); result.failed()) {
        Directory directory;
        directory.reason = result.reason;
        return directory;
    }
    return parseDirectory(text);
}

[[noreturn]] void unavailable(const Directory& directory) {
    if (!directory.reason.empty()) throw RunTimeError(err::deviceUnavailable, {}, directory.reason);
    raiseError(err::deviceUnavailable);
}

// The current directory of a drive that is not the current one: the
// system keeps one for each drive.
Directory directoryOfDrive(char drive, FileServices& files) {
    std::string text;
    Directory directory;
    if (FileResult result = files.driveDirectory(drive, text); result.failed()) {
        directory.reason = result.reason;
        return directory;
    }
    directory = parseDirectory(text);
    if (directory.drive() != drive) directory.readable = false;
    return directory;
}

// A share's server and share names: no refused byte; the server's name may
// hold dots (a host's full name, an address).
void checkShareName(std::string_view component, bool server) {
    if (component.empty()) refuseName("a network path needs a server and a share name");
    if (server) {
        checkCharacters(component);
        return;
    }
    checkComponent(component);
}

std::string normalisePath(std::string_view name, FileServices& files) {
    // An absolute name needs the current directory only to learn whether the
    // system has drives; a relative one starts from it.
    const Directory current = currentDirectory(files);

    std::string_view rest = name;
    Directory base = current;  // where the name starts
    if (current.onDrives() && isShareName(name)) {
        // \\server\share\rest: that share, whatever the current directory.
        rest.remove_prefix(2);
        const std::size_t serverEnd = std::min(rest.find_first_of("\\/"), rest.size());
        const std::string_view server = rest.substr(0, serverEnd);
        rest.remove_prefix(std::min(serverEnd + 1, rest.size()));
        const std::size_t shareEnd = std::min(rest.find_first_of("\\/"), rest.size());
        const std::string_view share = rest.substr(0, shareEnd);
        rest.remove_prefix(shareEnd);  // the rest is absolute on the share
        checkShareName(server, true);
        checkShareName(share, false);
        base = Directory{true, {}, "\\\\" + std::string(server) + "\\" + std::string(share), {}};
    } else if (hasDrive(name)) {
        rest.remove_prefix(2);  // any other colon is refused below
        const char typed = upper(name[0]);
        const bool relative = rest.empty() || !isSeparator(rest.front());
        // On a system with drives, the drive typed; a relative name starts
        // from that drive's own current directory. Without drives the prefix
        // names the one tree.
        if (current.onDrives() && typed != current.drive())
            base = relative ? directoryOfDrive(typed, files) : Directory{true, {}, std::string(1, typed) + ":", {}};
    }
    const bool relative = rest.empty() || !isSeparator(rest.front());
    if (relative && !base.readable) unavailable(base);

    std::vector<std::string> components;
    if (relative) components = base.components;

    std::size_t start = 0;
    while (start < rest.size()) {
        std::size_t end = start;
        while (end < rest.size() && !isSeparator(rest[end])) ++end;
        std::string_view component = rest.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") continue;  // doubled separators name nothing
        if (component == "..") {
            if (components.empty()) refuseName("'..' above the root");
            components.pop_back();
            continue;
        }
        checkComponent(component);
        components.emplace_back(component);
    }

    // Where drives are separate, the names are joined as the system joins
    // them, by backslashes.
    const char separator = base.onDrives() ? '\\' : '/';
    std::string path = base.root;
    if (components.empty()) path += separator;
    for (const auto& component : components) {
        path += separator;
        path += component;
    }
    // A longer path the system would refuse anyway, so it is refused here as
    // a bad name.
    if (path.size() > files.longestPath()) refuseName("the whole path is longer than the system takes");
    return path;
}

// A printer takes no option text but "BIN", after leading blanks.
void checkPrinterOption(std::string_view optionText) {
    std::size_t first = optionText.find_first_not_of(' ');
    std::string_view option = first == std::string_view::npos ? std::string_view{} : optionText.substr(first);
    if (!option.empty() && !sameIgnoringCase(option, "BIN")) refuseName("a printer takes no option but BIN");
}

}  // namespace

const DeviceRow& deviceRow(DeviceName device) {
    return *std::find_if(deviceTable.begin(), deviceTable.end(),
                         [device](const DeviceRow& row) { return row.device == device; });
}

std::string shellExpansionAdvice(std::string_view name) {
    const std::string advice = " is not expanded here: type the whole path";
    if (!name.empty() && name.front() == '~') return "~" + advice;
    auto nameByte = [](char c) { return c == '_' || std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t dollar = name.find('$'); dollar != std::string_view::npos; dollar = name.find('$', dollar + 1)) {
        std::size_t end = dollar + 1;
        if (end < name.size() && name[end] == '{') {
            std::size_t close = name.find('}', end);
            if (close != std::string_view::npos && close > end + 1)
                return std::string(name.substr(dollar, close + 1 - dollar)) + advice;
            continue;
        }
        if (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end])) != 0) continue;
        while (end < name.size() && nameByte(name[end])) ++end;
        if (end > dollar + 1) return std::string(name.substr(dollar, end - dollar)) + advice;
    }
    return "";
}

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
