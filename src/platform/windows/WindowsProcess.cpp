#include "platform/windows/WindowsProcess.h"

#include <cstdlib>
#include <windows.h>

namespace question {

WindowsProcess::WindowsProcess(TextDisplay& display, ConsoleScreen* screen, bool inputRedirected, bool outputRedirected)
    : display_(display), screen_(screen), inputRedirected_(inputRedirected), outputRedirected_(outputRedirected) {}

WindowsProcess::~WindowsProcess() { finish(); }

std::optional<std::string> WindowsProcess::environment(const std::string& name) const {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

void WindowsProcess::writeOutput(std::string_view bytes) {
    output_.append(bytes);
    if (output_.size() >= 65536) flushOutput();
}

void WindowsProcess::flushOutput() {
    if (output_.empty()) return;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    std::size_t done = 0;
    // Gives up on an error: standard output closed, the run goes on and the
    // questionnaire still counts.
    while (done < output_.size()) {
        DWORD written = 0;
        if (!WriteFile(out, output_.data() + done, static_cast<DWORD>(output_.size() - done), &written, nullptr) ||
            written == 0)
            break;
        done += written;
    }
    output_.clear();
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
    // Keys typed meanwhile stay in the console's input buffer.
    Sleep(static_cast<DWORD>(duration.count()));
}

void WindowsProcess::repaint() {
    if (!screen_) return;
    screen_->invalidate();
    present();
}

void WindowsProcess::finish() {
    if (finished_) return;
    finished_ = true;
    present();
    if (screen_) screen_->restore();
    flushOutput();
}

}  // namespace question
