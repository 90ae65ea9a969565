/*
 * Routes print items by one stored number, 0 meaning the screen, and looks the channel record up
 * again for each channel item instead of keeping a pointer to it.
 */
#include "console/PrintStatement.h"

#include "errors/RunTimeError.h"

namespace question {

void PrintStatement::selectChannel(int number) {
    if (channels_.channel(number) == nullptr) raiseError(err::badFileNameOrNumber);  // also a number out of range
    target_ = number;
}

ChannelRecord& PrintStatement::targetChannel() {
    ChannelRecord* channel = channels_.channel(target_);
    if (channel == nullptr) {
        // Reset before raising, or the next statement would fail on the same number.
        target_ = 0;
        raiseError(err::badFileNameOrNumber);
    }
    return *channel;
}

void PrintStatement::printText(std::string_view text) {
    if (target_ == 0)
        screen_.printItem(text);
    else
        channels_.printItem(targetChannel(), text);
}

void PrintStatement::printTextLine(std::string_view text) {
    if (target_ == 0) {
        screen_.printItem(text);
        screen_.newLine();
        return;
    }
    ChannelRecord& channel = targetChannel();
    channels_.printItem(channel, text);
    channels_.lineEnd(channel);
    // Not reached when a write throws; abandon() then resets the target.
    target_ = 0;
}

}  // namespace question
