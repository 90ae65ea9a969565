#pragma once
// The file channels and the print statement on an in-memory file tree and a
// fake process: what the channel tests build on.

#include <functional>
#include <string>

#include "console/PrintStatement.h"
#include "errors/RunTimeError.h"
#include "files/FileChannels.h"
#include "support/FakeProcess.h"
#include "support/MemoryFiles.h"

namespace question::test {

struct ChannelFixture {
    explicit ChannelFixture(bool outputRedirected = false)
        : process(false, outputRedirected),
          screen(display, process),
          channels(files, screen, process),
          print(screen, channels) {
        screen.clearScreen();
    }
    // One print statement of one line on channel 1.
    void line(const std::string& text) {
        print.selectChannel(1);
        print.printTextLine(text);
    }
    // The number of the run-time error the action raises, or 0.
    static int errorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const RunTimeError& error) {
            return error.number();
        }
        return 0;
    }

    TextDisplay display;
    FakeProcess process;
    MemoryFiles files;
    Screen screen;
    FileChannels channels;
    PrintStatement print;
};

}  // namespace question::test
