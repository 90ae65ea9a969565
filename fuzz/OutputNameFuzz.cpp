// The questionnaire's name fed any text, in three file trees: current
// directory /work, current directory /, and a current directory that cannot
// be read. A device name must be recognised exactly when it has the device
// form; a path must come out absolute and clean, or be refused with 64 "Bad
// file name" (68 "Device unavailable" only where the current directory was
// needed and could not be read); and resolving is consistent: a clean path
// resolves to itself, a relative name to the current directory joined with
// it, and a drive prefix changes nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "errors/RunTimeError.h"
#include "files/OutputNames.h"
#include "support/MemoryFiles.h"

using namespace question;
using question::fuzz::escaped;

namespace {

struct Outcome {
    int error = 0;
    OutputName name;
};

Outcome resolve(std::string_view name, test::MemoryFiles& files) {
    Outcome outcome;
    try {
        outcome.name = resolveOutputName(name, files);
    } catch (const RunTimeError& error) {
        outcome.error = error.number();
    }
    return outcome;
}

std::string describe(const Outcome& outcome) {
    if (outcome.error != 0) return "error " + std::to_string(outcome.error);
    if (outcome.name.device) return "device, option \"" + escaped(outcome.name.optionText) + "\"";
    return "path \"" + escaped(outcome.name.pathName) + "\"";
}

bool sameOutcome(const Outcome& a, const Outcome& b) {
    return a.error == b.error && a.name.device == b.name.device && a.name.optionText == b.name.optionText &&
           a.name.pathName == b.name.pathName;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// "XXXX:" with a name of the device table, in any letter case.
bool hasDeviceForm(std::string_view name) {
    if (name.size() < 5 || name[4] != ':') return false;
    std::string head;
    for (char c : name.substr(0, 4)) head += upper(c);
    for (const char* device : {"KYBD", "SCRN", "CONS", "COM1", "COM2", "LPT1", "LPT2", "LPT3", "PIPE"})
        if (head == device) return true;
    return false;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool hasDrivePrefix(std::string_view name) { return name.size() >= 2 && name[1] == ':' && isLetter(name[0]); }

void checkCleanPath(std::string_view name, const std::string& path) {
    const std::string detail = "\"" + escaped(name) + "\" gives \"" + escaped(path) + "\"";
    FUZZ_CHECK(!path.empty() && path.front() == '/', "a path is absolute", detail);
    FUZZ_CHECK(path.find("//") == std::string::npos, "a path holds no empty component", detail);
    FUZZ_CHECK(path.find('\\') == std::string::npos, "a path's separators are slashes", detail);
    FUZZ_CHECK(path.size() < 4096, "a path fits the system's limit", detail);
    std::size_t start = 1;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view component = std::string_view(path).substr(start, end - start);
        FUZZ_CHECK(component != "." && component != "..", "a path has no . or .. component", detail);
        FUZZ_CHECK(component.front() != '.', "no component begins with a dot", detail);
        int dots = 0;
        for (char c : component) {
            const auto byte = static_cast<unsigned char>(c);
            FUZZ_CHECK(byte >= 0x20 && std::string_view("\"+,:;<=>[]|*?").find(c) == std::string_view::npos,
                       "a path holds no refused character", detail);
            if (c == '.') ++dots;
        }
        FUZZ_CHECK(dots <= 1, "a component has at most one dot", detail);
        start = end + 1;
    }
}

void checkName(std::string_view name, test::MemoryFiles& files, bool directoryReadable) {
    const Outcome outcome = resolve(name, files);
    const std::string detail = "\"" + escaped(name) + "\": " + describe(outcome);

    FUZZ_CHECK(outcome.error == 0 || outcome.error == err::badFileName ||
                   (outcome.error == err::deviceUnavailable && !directoryReadable),
               "a name is refused only as a bad file name, or for want of a current directory", detail);
    if (hasDeviceForm(name))
        FUZZ_CHECK(outcome.error == err::badFileName || outcome.name.device.has_value(),
                   "a name of the device form names a device", detail);
    if (outcome.error != 0) return;

    if (outcome.name.device) {
        FUZZ_CHECK(hasDeviceForm(name), "only a name of the device form names a device", detail);
        FUZZ_CHECK(outcome.name.optionText == name.substr(5), "a device's option text is what follows its colon",
                   detail);
        const DeviceName device = *outcome.name.device;
        if (device == DeviceName::Lpt1 || device == DeviceName::Lpt2 || device == DeviceName::Lpt3) {
            std::string option;
            for (char c : outcome.name.optionText.substr(
                     std::min(outcome.name.optionText.find_first_not_of(' '), outcome.name.optionText.size())))
                option += upper(c);
            FUZZ_CHECK(option.empty() || option == "BIN", "a printer takes no option but BIN", detail);
        }
        return;
    }

    const std::string& path = outcome.name.pathName;
    checkCleanPath(name, path);

    // A clean path is its own normal form, and needs no current directory.
    test::MemoryFiles unreadable;
    unreadable.currentDirectoryFailure = FileFailure::AccessRefused;
    const Outcome again = resolve(path, unreadable);
    FUZZ_CHECK(again.error == 0 && !again.name.device && again.name.pathName == path, "a clean path resolves to itself",
               "\"" + escaped(path) + "\": " + describe(again));

    // A relative name is the current directory joined with it.
    const std::string_view rest = hasDrivePrefix(name) ? name.substr(2) : name;
    if (directoryReadable && (rest.empty() || (rest.front() != '/' && rest.front() != '\\'))) {
        const Outcome joined = resolve(files.cwd + "/" + std::string(rest), unreadable);
        FUZZ_CHECK(sameOutcome(outcome, joined), "a relative name is the current directory joined with it",
                   detail + ", joined: " + describe(joined));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4200) return 0;
    const std::string_view name(reinterpret_cast<const char*>(data), size);

    for (int tree = 0; tree < 3; ++tree) {
        test::MemoryFiles files;
        if (tree == 1) files.cwd = "/";
        if (tree == 2) files.currentDirectoryFailure = FileFailure::AccessRefused;
        checkName(name, files, tree != 2);

        // A drive prefix names the one tree: it changes nothing.
        if (!hasDrivePrefix(name) && !hasDeviceForm(name)) {
            test::MemoryFiles again;
            again.cwd = files.cwd;
            again.currentDirectoryFailure = files.currentDirectoryFailure;
            const Outcome plain = resolve(name, files);
            const Outcome prefixed = resolve("c:" + std::string(name), again);
            FUZZ_CHECK(sameOutcome(plain, prefixed), "a drive prefix changes nothing",
                       "\"" + escaped(name) + "\": " + describe(plain) + ", with c: " + describe(prefixed));
        }
    }
    return 0;
}
