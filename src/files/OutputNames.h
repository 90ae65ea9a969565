#pragma once
// The questionnaire's name as the sysop types it: a device such as SCRN: or
// LPT1:, or a path into the one file tree.
//
// A path may carry a drive prefix ("c:", any letter): on a system with
// drives of its own (Windows) it names that drive, and the path keeps it
// ("C:/tk/work/tknewu.que"); on POSIX it names the one tree. Backslash and
// slash both separate components; "." and ".." are resolved; a relative path
// is taken from the current directory. The letters stay as typed: the file
// system tells capitals from small letters, so upper-casing would name a
// different file.

#include <optional>
#include <string>
#include <string_view>

#include "platform/FileServices.h"

namespace question {

enum class DeviceName { Keyboard, Screen, Console, Com1, Com2, Lpt1, Lpt2, Lpt3, Pipe };

// What a channel writes to.
enum class ChannelKind { DiskFile, Screen, Console, Printer, Serial };

// How a channel ends a line: CR LF, CR alone (a serial port), or the
// screen's own new line.
enum class LineEnd { CrLf, Cr, ScreenLine };

// One row per device the program names: what it is, how wide, how it ends
// a line, and where it goes.
struct DeviceRow {
    std::string_view name;  // as typed before the colon, in any case
    DeviceName device;
    ChannelKind kind;
    int width;  // columns before a line ends itself: 255 unlimited, 0 the screen's width
    LineEnd lineEnd;
    int refusal;               // the run-time error opening it raises; 0 when it opens
    std::optional<Port> port;  // a printer or serial port, with its number from 1
    int portNumber;
};

const DeviceRow& deviceRow(DeviceName device);

struct OutputName {
    std::optional<DeviceName> device;  // set when the name selects a device
    std::string optionText;            // what follows "XXXX:" for a device
    std::string pathName;              // the normalised, absolute path otherwise
};

// Raises 64 "Bad file name" for a path the rules refuse or a printer whose
// option text is not empty or "BIN", and 68 "Device unavailable" when the
// current directory cannot be read.
OutputName resolveOutputName(std::string_view name, FileServices& files);

// For the line on standard error when a typed path fails: the prompt is not
// a shell, so a "~" before the path or a "$NAME" in it is taken as it
// stands. Says so and names it; empty when the name has neither.
std::string shellExpansionAdvice(std::string_view name);

}  // namespace question
