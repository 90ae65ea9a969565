#include "files/OutputNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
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

bool isDriveLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Where the system keeps drives of their own (Windows), its current
// directory begins with one ("C:/tk/work"); on POSIX it is a path of the one
// tree ("/home/sysop").
struct CurrentDirectory {
    bool readable = false;
    std::string reason;  // why it could not be read, when the system said
    char drive = 0;      // the drive's letter, upper case, or 0
    std::vector<std::string> components;
};

// The current directory comes from the system, not from the sysop, so its
// names are taken as they are, whatever bytes they hold.
CurrentDirectory currentDirectory(FileServices& files) {
    std::string directory;
    CurrentDirectory current;
    if (FileResult result = files.currentDirectory(directory); result.failed()) {
        current.reason = result.reason;
        return current;
    }
    if (directory.size() >= 2 && directory[1] == ':' && isDriveLetter(directory[0])) {
        current.drive = upper(directory[0]);
        directory.erase(0, 2);
    }
    if (directory.empty() || directory.front() != '/') return current;
    current.readable = true;
    std::size_t start = 0;
    while (start < directory.size()) {
        std::size_t end = directory.find('/', start);
        if (end == std::string::npos) end = directory.size();
        if (end > start) current.components.emplace_back(directory.substr(start, end - start));
        start = end + 1;
    }
    return current;
}

std::string normalisePath(std::string_view name, FileServices& files) {
    std::string_view rest = name;
    char typedDrive = 0;
    if (name.size() >= 2 && name[1] == ':' && isDriveLetter(name[0])) {
        typedDrive = upper(name[0]);
        rest = name.substr(2);  // any other colon is refused below
    }
    const bool relative = rest.empty() || !isSeparator(rest.front());

    // An absolute name needs the current directory only to learn whether the
    // system has drives; a relative one starts from it.
    const CurrentDirectory current = currentDirectory(files);
    if (relative && !current.readable) {
        if (!current.reason.empty()) throw RunTimeError(err::deviceUnavailable, {}, current.reason);
        raiseError(err::deviceUnavailable);
    }
    // Where drives are separate, a name is on the drive typed, else on the
    // current one; where they are not, a drive prefix names the one tree. A
    // relative name on another drive starts from that drive's root.
    const char drive = current.readable && current.drive ? (typedDrive ? typedDrive : current.drive) : 0;

    std::vector<std::string> components;
    if (relative && (drive == 0 || drive == current.drive)) components = current.components;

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

    std::string path;
    if (drive) path.append(1, drive).append(":");
    if (components.empty()) path += '/';
    for (const auto& component : components) {
        path += '/';
        path += component;
    }
    // PATH_MAX counts the terminating null byte (and on Windows the drive);
    // a longer path the system would refuse anyway, so it is refused here as
    // a bad name.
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

const DeviceRow& deviceRow(DeviceName device) {
    return *std::find_if(deviceTable.begin(), deviceTable.end(),
                         [device](const DeviceRow& row) { return row.device == device; });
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
