#pragma once
// The file channels (the program only ever opens channel 1, the
// questionnaire): their buffers, the deferred truncation of an existing
// file, line ends per device, and every failure as its run-time error.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/OutputNames.h"
#include "console/Screen.h"
#include "platform/FileServices.h"
#include "platform/Process.h"

namespace question {

enum class ChannelKind { DiskFile, Screen, Console, Printer, Serial };

struct ChannelRecord {
    int number = 0;
    ChannelKind kind = ChannelKind::DiskFile;
    int handle = -1;
    int width = 255;  // 255: unlimited
    bool isCharacterDevice = false;
    std::size_t bufferSize = 512;
    std::vector<std::uint8_t> buffer;
    std::size_t fill = 0;
    std::uint8_t column = 0;  // bytes of 20h and above since the last carriage return
    bool truncatePending = false;
    std::string pathName;
};

class QuestionnaireFile {
public:
    QuestionnaireFile(FileServices& files, Screen& screen, Process& process);

    void openForOutput(std::string_view name, int number);
    // Writes out what is buffered and closes; a channel that is not open is ignored.
    void closeChannel(int number);
    // Closes every open channel. When one fails, it is released all the same,
    // the error is raised, and the channels after it stay open for the next call.
    void closeAllChannels();
    bool anyOpen() const { return !channels_.empty(); }

    ChannelRecord* channel(int number);

    // The print statement's pieces on a channel.
    void printItem(ChannelRecord& channel, std::string_view text);
    void lineEnd(ChannelRecord& channel);

private:
    void openDevice(const OutputName& name, ChannelRecord& record);
    void openPath(const std::string& path, ChannelRecord& record);
    void writeByte(ChannelRecord& channel, std::uint8_t byte);
    // `column` after these bytes went out (a carriage return sets it to 0).
    static void advanceColumn(ChannelRecord& channel, const std::uint8_t* bytes, std::size_t count);
    void flush(ChannelRecord& channel);
    void release(ChannelRecord& channel);
    [[noreturn]] void failAndRelease(ChannelRecord& channel, int number);

    FileServices& files_;
    Screen& screen_;
    Process& process_;
    std::map<int, ChannelRecord> channels_;
};

}  // namespace question
