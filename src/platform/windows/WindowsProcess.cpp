/*
 * Gathers standard output in memory and, when there is a console, shows the display on it.
 * present() sends out both, and bell, hold and repaint go through it, so whatever was written
 * before them is visible first. Lines for standard error are written at once, except where
 * standard error is the console that shows the screen: there a diagnostic is dropped and a notice
 * waits until finish() has restored the console.
 */
#include "platform/windows/WindowsProcess.h"

#include <cstdlib>
#include <windows.h>

#include "platform/windows/CtrlEvents.h"

#include "platform/vt/Charset.h"

namespace question {

ErrorCharacters standardErrorCharacters() {
    UINT codePage = GetConsoleOutputCP();
    if (codePage == 0) codePage = GetOEMCP();
    return errorCharactersOfCodePage(codePage);
}

ErrorCharacters errorCharactersOfCodePage(unsigned codePage) {
    switch (codePage) {
    case 437: return errorCharacters(Charset::cp437);
    case 65001: return errorCharacters(Charset::utf8);
    case 1252: return errorCharacters(Charset::cp1252);
    case 28591: return errorCharacters(Charset::latin1);
    case 28605: return errorCharacters(Charset::latin9);
    case 20866: return errorCharacters(Charset::koi8r);
    default: return errorCharacters(Charset::ascii);
    }
}

WindowsProcess::WindowsProcess(TextDisplay& display, ConsoleScreen* screen, bool inputRedirected, bool outputRedirected)
    : display_(display), screen_(screen), inputRedirected_(inputRedirected), outputRedirected_(outputRedirected) {
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, so a redirected standard error leaves this
    // false; the mode itself is not used.
    errorsOnScreen_ = screen_ != nullptr && GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

WindowsProcess::~WindowsProcess() { finish(); }

std::optional<std::string> WindowsProcess::environment(const std::string& name) const {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

void WindowsProcess::writeOutput(std::string_view bytes) {
    output_.append(bytes);
    // The size is looked at after the append, so a piece is never split here. Anything shorter
    // stays in memory until present() or finish().
    if (output_.size() >= 65536) flushOutput();
}

namespace {

// Writes all of bytes; gives up on an error (the stream closed: the run goes
// on, the questionnaire still counts).
void writeAll(HANDLE handle, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        // WriteFile on a pipe may take fewer bytes than asked, hence the loop; a write that
        // succeeds with zero bytes must end it, or it would never finish.
        if (!WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) ||
            written == 0)
            return;
        done += written;
    }
}

}  // namespace

void WindowsProcess::flushOutput() {
    if (output_.empty()) return;
    writeAll(GetStdHandle(STD_OUTPUT_HANDLE), output_);
    output_.clear();
}

void WindowsProcess::writeDiagnostic(const ErrorLine& line) {
    if (errorsOnScreen_) return;
    std::string text = line.shown(errorCharacters_);
    text += '\n';
    writeAll(GetStdHandle(STD_ERROR_HANDLE), text);
}

void WindowsProcess::writeNotice(const ErrorLine& line) {
    if (!errorsOnScreen_) {
        writeDiagnostic(line);
        return;
    }
    notices_.push_back(line.shown(errorCharacters_));
}

void WindowsProcess::present() {
    flushOutput();
    if (screen_) screen_->present(display_);
}

void WindowsProcess::bell() {
    if (!screen_) return;
    present();
    screen_->bell();
}

void WindowsProcess::hold(std::chrono::milliseconds duration) {
    present();
    // Keys typed meanwhile stay in the console's input buffer. The window
    // closed or the system shutting down ends the hold at once: the next
    // key read takes the event.
    auto* ending = static_cast<HANDLE>(ctrlEndingWake());
    if (ending)
        WaitForSingleObject(ending, static_cast<DWORD>(duration.count()));
    else
        Sleep(static_cast<DWORD>(duration.count()));
}

void WindowsProcess::repaint() {
    if (!screen_) return;
    screen_->invalidate();
    present();
}

void WindowsProcess::finish() {
    if (finished_) return;
    // Set before the work, so the destructor does nothing after an explicit finish().
    finished_ = true;
    present();
    if (screen_) screen_->restore();
    flushOutput();
    if (notices_.empty()) return;
    // Below the interview's last row, each on a row of its own.
    std::string text = "\r\n";
    // The notices were turned into bytes when they came, so they are only joined here. They must
    // follow restore(), or they would land on the drawn screen.
    for (const std::string& notice : notices_) text += notice + "\r\n";
    notices_.clear();
    writeAll(GetStdHandle(STD_ERROR_HANDLE), text);
}

}  // namespace question
