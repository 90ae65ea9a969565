#pragma once
// The process on Windows: its standard streams (written in binary, as they
// are), environment, and the console the display is shown on, when there is
// one.

#include <string>
#include <vector>

#include "platform/Process.h"
#include "platform/TextDisplay.h"
#include "platform/windows/ConsoleScreen.h"

namespace question {

// What standard error shows as it is: the set of the console's output code
// page as the run found it (the system's OEM code page without a console),
// where it is one of ours; else ASCII.
ErrorCharacters standardErrorCharacters();
// ... for that code page.
ErrorCharacters errorCharactersOfCodePage(unsigned codePage);

class WindowsProcess : public Process {
public:
    // screen: the console the display is drawn on, or null when standard
    // output is redirected and no console is used.
    WindowsProcess(TextDisplay& display, ConsoleScreen* screen, bool inputRedirected, bool outputRedirected);
    ~WindowsProcess() override;

    bool inputRedirected() const override { return inputRedirected_; }
    bool outputRedirected() const override { return outputRedirected_; }
    std::optional<std::string> environment(const std::string& name) const override;
    void writeOutput(std::string_view bytes) override;
    void writeDiagnostic(const ErrorLine& line) override;
    // Where standard error is the console that shows the screen, the line
    // waits until the console is put back (finish), on a row of its own.
    void writeNotice(const ErrorLine& line) override;
    std::chrono::steady_clock::time_point now() const override { return std::chrono::steady_clock::now(); }
    void bell() override;
    void present() override;
    void hold(std::chrono::milliseconds duration) override;

    void flushOutput();
    // The console's window changed size: repaint.
    void repaint();
    // Brings the console up to date and leaves it as it was found.
    void finish();

private:
    TextDisplay& display_;
    ConsoleScreen* screen_;
    bool inputRedirected_;
    bool outputRedirected_;
    bool errorsOnScreen_;  // standard error is the console that shows the screen
    ErrorCharacters errorCharacters_ = standardErrorCharacters();
    std::string output_;
    std::vector<std::string> notices_;  // as written, for after the console is put back
    bool finished_ = false;
};

}  // namespace question
