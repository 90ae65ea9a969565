// Starts a program as a sysop's Windows starts it: in a chosen current
// directory (a network share among them), with variables added to its
// environment (such as "=D:", the current directory the system keeps for a
// drive), and with files held open by this process while it runs, each in a
// chosen share mode, as a board holds its questionnaire. The standard
// streams are passed on, and the exit status is the program's.
//
//   launcher [--cd DIR] [--env NAME=VALUE]... [--hold FILE SHARE]... -- PROGRAM [ARGUMENT]...
//
// SHARE is the share mode in hexadecimal: 1 read, 2 write, 4 delete.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::wstring wide(const char* text) {
    std::wstring result;
    for (const char* c = text; *c; ++c) result.push_back(static_cast<unsigned char>(*c));
    return result;
}

// One argument of a command line, quoted as the C run-time reads it back.
std::wstring quoted(const std::wstring& argument) {
    std::wstring result = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        result.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        result.push_back(c);
    }
    result.append(backslashes * 2, L'\\');
    return result + L"\"";
}

int refuse(const char* what, const char* name) {
    std::fprintf(stderr, "launcher: %s %s (error %lu)\n", what, name, GetLastError());
    return 125;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<HANDLE> held;
    int index = 1;
    for (; index < argc && std::string(argv[index]) != "--"; ++index) {
        const std::string option = argv[index];
        if (option == "--cd" && index + 1 < argc) {
            if (!SetCurrentDirectoryW(wide(argv[++index]).c_str())) return refuse("no directory", argv[index]);
        } else if (option == "--env" && index + 1 < argc) {
            const std::wstring setting = wide(argv[++index]);
            // A name may begin with "=" (the drives' current directories).
            const std::size_t equals = setting.find(L'=', 1);
            if (equals == std::wstring::npos ||
                !SetEnvironmentVariableW(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str()))
                return refuse("no variable", argv[index]);
        } else if (option == "--hold" && index + 2 < argc) {
            const char* file = argv[++index];
            const DWORD share = std::strtoul(argv[++index], nullptr, 16);
            HANDLE handle = CreateFileW(wide(file).c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle == INVALID_HANDLE_VALUE) return refuse("cannot hold", file);
            held.push_back(handle);
        } else {
            std::fprintf(stderr,
                         "usage: launcher [--cd DIR] [--env NAME=VALUE]... [--hold FILE SHARE]... -- PROGRAM ...\n");
            return 125;
        }
    }
    if (index + 1 >= argc) return refuse("no program", "");
    std::wstring commandLine;
    for (int argument = index + 1; argument < argc; ++argument) {
        if (!commandLine.empty()) commandLine += L' ';
        commandLine += quoted(wide(argv[argument]));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return refuse("cannot start", argv[index + 1]);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 125;
    GetExitCodeProcess(process.hProcess, &status);
    for (HANDLE handle : held) CloseHandle(handle);
    return static_cast<int>(status);
}
