#pragma once
// The print statement: items go to the screen, or to a channel chosen with
// selectChannel for one statement; the statement's line end sends the next
// one back to the screen.

#include <string_view>

#include "console/Screen.h"
#include "files/FileChannels.h"

namespace question {

class PrintStatement {
public:
    PrintStatement(Screen& screen, FileChannels& channels) : screen_(screen), channels_(channels) {}

    void selectChannel(int number);
    void printText(std::string_view text);
    void printTextLine(std::string_view text);
    // A statement that failed half way is dropped: the next one goes to the screen.
    void abandon() { target_ = 0; }
    int target() const { return target_; }

private:
    ChannelRecord& targetChannel();

    Screen& screen_;
    FileChannels& channels_;
    int target_ = 0;  // 0: the screen
};

}  // namespace question
