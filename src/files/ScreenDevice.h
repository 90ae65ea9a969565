#pragma once
// What the screen and console devices (SCRN: and CONS:) print on: the
// screen of the console layer, which implements this. The channels know it
// only through these calls.

#include <cstdint>
#include <string_view>

namespace question {

class ScreenDevice {
public:
    // The screen's width, the width of a SCRN: or CONS: channel.
    virtual int width() const = 0;
    // One print item: ends the line first when it does not fit the rest of it.
    virtual void printItem(std::string_view text) = 0;
    // A screen line end.
    virtual void newLine() = 0;
    // One byte of console output.
    virtual void putChar(std::uint8_t byte) = 0;
    // Direct console output, as CONS: writes it.
    virtual void writeDirect(std::string_view text) = 0;

protected:
    ~ScreenDevice() = default;
};

}  // namespace question
