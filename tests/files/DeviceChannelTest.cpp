// The channel on devices: the screen, the console, printers, serial ports
// and the character devices a path can name; their line ends, widths,
// one-byte writes and failures.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "console/PrintStatement.h"
#include "errors/RunTimeError.h"
#include "files/FileChannels.h"
#include "support/ChannelFixture.h"
#include "support/FakeProcess.h"
#include "support/MemoryFiles.h"
#include "support/ScreenText.h"

namespace question::test {
namespace {

// Adds a fake /dev tree to the channel fixture. A test registers device files, opens channel 1 by
// name, prints through it, then compares what arrived: rows of the display, the process's output
// when it is redirected, or the bytes held in the fake files. The fake's call log, write sizes,
// raw-mode paths and open handles show how the bytes got there and what was released.
struct DeviceFixture : ChannelFixture {
    explicit DeviceFixture(bool outputRedirected = false) : ChannelFixture(outputRedirected) {
        files.directories.insert("/dev");
    }
    // A device file of the tree, optionally a terminal.
    void device(const std::string& path, bool terminal = false) {
        // rfind from position 0 can match only at the start, so this is a prefix test. The USB
        // directory exists only when a device below it is registered, so a case with just /dev/lp0
        // runs in a tree without /dev/usb.
        if (path.rfind("/dev/usb/", 0) == 0) files.directories.insert("/dev/usb");
        files.characterDevices.insert(path);
        // A terminal goes into both sets: it stays a character device and can be put into raw mode
        // as well.
        if (terminal) files.terminals.insert(path);
    }
};

TEST(DeviceChannel, ScreenShowsTheLinesAndWrapsItemsAt80) {
    DeviceFixture f;
    f.channels.openForOutput("scrn:", 1);
    EXPECT_EQ(f.channels.channel(1)->width, 80);
    // The blank at the end of this line does not show up in rows[0] below, since the expected row
    // ends at the colon.
    f.line(":Please enter your FULL name: ");
    f.print.selectChannel(1);
    f.print.printText("abc");
    f.print.printTextLine(std::string(78, 'x'));  // 3 + 78 > 80: a new row first
    f.line(std::string(80, 'y'));                 // exactly a row: no empty row after it
    f.line("end");
    f.channels.closeChannel(1);
    std::vector<std::string> rows = screenRows(f.display);
    EXPECT_EQ(rows[0], ":Please enter your FULL name:") << dumpScreen(f.display);
    EXPECT_EQ(rows[1], "abc");
    EXPECT_EQ(rows[2], std::string(78, 'x'));
    EXPECT_EQ(rows[3], std::string(80, 'y'));
    EXPECT_EQ(rows[4], "end");
    // An empty log shows that the screen device never goes through the file layer, neither to
    // open, write nor close.
    EXPECT_TRUE(f.files.log.empty());
    EXPECT_FALSE(f.channels.anyOpen());
}

TEST(DeviceChannel, ScreenOnRedirectedOutputWritesScreenLineEnds) {
    DeviceFixture f(true);
    f.channels.openForOutput("SCRN:", 1);
    f.line("one");
    f.print.selectChannel(1);
    f.print.printText(std::string(70, 'a'));
    // 70 + 20 = 90 is more than 80, so the b's start a new line. The width rule holds on
    // redirected output too, where the break becomes CR LF bytes.
    f.print.printTextLine(std::string(20, 'b'));
    f.channels.closeChannel(1);
    EXPECT_EQ(f.process.output, "one\r\n" + std::string(70, 'a') + "\r\n" + std::string(20, 'b') + "\r\n");
}

TEST(DeviceChannel, ConsoleSendsEveryByteButFFhWithCarriageReturnLineFeed) {
    DeviceFixture f(true);
    f.channels.openForOutput("Cons:", 1);
    // The literal is split because a hex escape takes in every hex digit after it: unsplit,
    // "\xffb" and "\x1ac" would each be read as one oversized character. Of the two special bytes
    // only FFh is dropped here; 1Ah reaches the console.
    f.line(
        "a\xff"
        "b\x1a"
        "c");
    f.print.selectChannel(1);
    f.print.printText(std::string(200, 'x'));
    f.print.printTextLine(std::string(200, 'y'));  // unlimited width: never split
    f.line("");
    f.channels.closeChannel(1);
    EXPECT_EQ(f.process.output,
              "ab\x1a"
              "c\r\n" +
                  std::string(200, 'x') + std::string(200, 'y') + "\r\n\r\n");
    EXPECT_TRUE(f.files.log.empty());
}

TEST(DeviceChannel, ConsoleOnTheTerminalIsDrawnAtTheCursor) {
    DeviceFixture f;
    f.print.printTextLine("screen text");
    f.channels.openForOutput("cons:", 1);
    f.line("first");
    f.line("second");
    f.channels.closeChannel(1);
    // On a terminal the console's text goes to the display, not to the raw output, and continues
    // on the row below what was already printed.
    EXPECT_EQ(f.process.output, "");
    std::vector<std::string> rows = screenRows(f.display);
    EXPECT_EQ(rows[0], "screen text");
    EXPECT_EQ(rows[1], "first") << dumpScreen(f.display);
    EXPECT_EQ(rows[2], "second");
}

TEST(DeviceChannel, KeyboardAndPipeAreRefused) {
    DeviceFixture f;
    // errorOf gives the number of the error raised, or 0 when there was none. The keyboard is
    // refused as a wrong mode, with or without text after the colon, while the pipe counts as a
    // device that is not there.
    EXPECT_EQ(f.errorOf([&] { f.channels.openForOutput("kybd:", 1); }), err::badFileMode);
    EXPECT_EQ(f.errorOf([&] { f.channels.openForOutput("KYBD:x", 1); }), err::badFileMode);
    EXPECT_EQ(f.errorOf([&] { f.channels.openForOutput("pipe:", 1); }), err::deviceUnavailable);
    EXPECT_FALSE(f.channels.anyOpen());
    // Both names are turned down before any file call is made.
    EXPECT_TRUE(f.files.log.empty());
}

// Which printer file a name opens, given the device files that exist.
struct PrinterCase {
    const char* name;
    // The order in this list has no influence: with /dev/lp0 listed first, "lpt1:" still opens
    // /dev/usb/lp0.
    std::vector<std::string> present;
    std::map<std::string, FileFailure> refused;  // device file -> how its open fails
    std::string opened;                          // the channel's device file, or empty on failure
    // The expected error number, 0 when the open succeeds.
    int number;
};

// Printer n stands for device file n - 1, so "lpt2:" opens /dev/lp1. The USB file wins when both
// exist, and if its open fails the other one is not tried. No printer falls back to another's
// number: "lpt3:" fails with only the lp0 files present. After the colon nothing or BIN is
// accepted, in either case and after a blank; other text is a bad file name.
TEST(DeviceChannel, PrinterNamesOpenTheirDeviceFiles) {
    const std::vector<PrinterCase> cases = {
        {"lpt1:", {"/dev/lp0"}, {}, "/dev/lp0", 0},
        {"lpt1:", {"/dev/lp0", "/dev/usb/lp0"}, {}, "/dev/usb/lp0", 0},
        {"LPT1:bin", {"/dev/usb/lp0"}, {}, "/dev/usb/lp0", 0},
        {"lpt2: BIN", {"/dev/lp0", "/dev/lp1"}, {}, "/dev/lp1", 0},
        {"Lpt3:", {"/dev/usb/lp2"}, {}, "/dev/usb/lp2", 0},
        {"lpt3:", {"/dev/lp0", "/dev/usb/lp0"}, {}, "", err::deviceUnavailable},
        {"lpt1:", {}, {}, "", err::deviceUnavailable},
        {"lpt1:", {"/dev/lp0"}, {{"/dev/lp0", FileFailure::NoDevice}}, "", err::deviceUnavailable},
        {"lpt1:", {"/dev/lp0"}, {{"/dev/lp0", FileFailure::InUse}}, "", err::deviceUnavailable},
        {"lpt1:", {"/dev/lp0"}, {{"/dev/lp0", FileFailure::AccessRefused}}, "", err::deviceUnavailable},
        {"lpt1:", {"/dev/usb/lp0", "/dev/lp0"}, {{"/dev/usb/lp0", FileFailure::IoError}}, "", err::deviceUnavailable},
        {"lpt1:x", {"/dev/lp0"}, {}, "", err::badFileName},
        {"lpt1:binary", {"/dev/lp0"}, {}, "", err::badFileName},
    };
    for (const auto& c : cases) {
        DeviceFixture f;
        for (const auto& path : c.present) f.device(path);
        f.files.openErrors = c.refused;
        EXPECT_EQ(f.errorOf([&] { f.channels.openForOutput(c.name, 1); }), c.number) << c.name;
        ChannelRecord* channel = f.channels.channel(1);
        // A failed open must leave neither a channel record nor an open handle. A bad name is
        // found even earlier, before the file layer is called.
        if (c.opened.empty()) {
            EXPECT_EQ(channel, nullptr) << c.name;
            EXPECT_EQ(f.files.openHandles(), 0) << c.name;
            if (c.number == err::badFileName) {
                EXPECT_TRUE(f.files.log.empty()) << c.name;
            }
            continue;
        }
        ASSERT_NE(channel, nullptr) << c.name;
        EXPECT_EQ(channel->kind, ChannelKind::Printer);
        EXPECT_EQ(channel->pathName, c.opened) << c.name;
        EXPECT_EQ(channel->width, 80);
        f.line("x");
        f.channels.closeChannel(1);
        // The exact comparison also shows that closing adds nothing after the last line end.
        EXPECT_EQ(f.files.files[c.opened], "x\r\n") << c.name;
        EXPECT_EQ(f.files.openHandles(), 0);
    }
}

TEST(DeviceChannel, PrinterGetsEveryByteAtOnceEightyColumnsWide) {
    DeviceFixture f;
    f.device("/dev/lp0");
    // Bytes already in the device file make a truncation or an overwrite visible: new output must
    // follow them.
    f.files.files["/dev/lp0"] = "earlier job\r\n";
    f.channels.openForOutput("lpt1:", 1);
    // Unlike the console, the printer does not receive 1Ah: "ab", 1Ah, "c" arrives as "abc".
    f.line(
        "ab\x1a"
        "c");
    EXPECT_EQ(f.files.files["/dev/lp0"], "earlier job\r\nabc\r\n");  // flushed at the line end
    f.print.selectChannel(1);
    f.print.printText(std::string(50, 'x'));
    f.print.printTextLine(std::string(40, 'y'));  // 50 + 40 > 80: a new printer line first
    // A break comes only before an item that does not fit behind text already on the line. At
    // column 0 there is none to end, so all 100 characters go out without an empty line first.
    f.line(std::string(100, 'z'));                // too long at column 0: sent unchanged
    f.channels.closeChannel(1);
    EXPECT_EQ(f.files.files["/dev/lp0"], "earlier job\r\nabc\r\n" + std::string(50, 'x') + "\r\n" +
                                             std::string(40, 'y') + "\r\n" + std::string(100, 'z') + "\r\n");
    // Each write carries a single byte, and the log must hold no truncate or seek, calls that
    // belong to regular files.
    for (std::size_t count : f.files.writes) EXPECT_EQ(count, 1u);
    for (const auto& call : f.files.log) {
        EXPECT_NE(call, "truncate");
        EXPECT_NE(call, "seek");
    }
    EXPECT_EQ(f.files.log.back(), "close");
    EXPECT_EQ(f.files.openHandles(), 0);
}

// A failing printer write and the error it raises.
struct PrinterFault {
    FileFailure failure;  // 0: the write is cut short
    int number;
    bool released;  // the channel is gone after the failure
};

// A write refused with a failure raises that failure's error and leaves the channel open. A write
// that is merely cut short, with no failure reported, raises a device I/O error and gives the
// channel up.
TEST(DeviceChannel, PrinterWriteFailures) {
    const std::vector<PrinterFault> faults = {
        {FileFailure::DiskFull, err::outOfPaper, false},
        {FileFailure::IoError, err::deviceFault, false},
        {FileFailure::TimedOut, err::deviceTimeout, false},
        {FileFailure::NoDevice, err::deviceUnavailable, false},
        {FileFailure::NoDevice, err::deviceUnavailable, false},
        {FileFailure::AccessRefused, err::deviceUnavailable, false},
        {FileFailure::InUse, err::permissionDenied, false},
        {FileFailure::None, err::deviceIoError, true},
    };
    for (const auto& fault : faults) {
        DeviceFixture f;
        f.device("/dev/lp0");
        f.channels.openForOutput("lpt1:", 1);
        // failAt counts file calls, so the calls made so far plus one picks the next. If opening
        // took 3 calls, the fourth fails.
        f.files.failAt = f.files.calls + 1;  // the first byte's write
        f.files.failWith = fault.failure;
        f.files.shortCount = 0;
        EXPECT_EQ(f.errorOf([&] { f.line("ab"); }), fault.number) << fault.failure;
        EXPECT_EQ(f.channels.anyOpen(), !fault.released) << fault.failure;
        // The error interrupted the print statement before its line end, so it is dropped before
        // the channels are closed. That close must then raise nothing, even for a channel whose
        // write failed.
        f.print.abandon();
        EXPECT_EQ(f.errorOf([&] { f.channels.closeAllChannels(); }), 0);
        EXPECT_EQ(f.files.openHandles(), 0);
    }
}

// Port n stands for /dev/ttyS(n - 1). Both ports exist in each round, so a wrong choice would show
// in the path. Settings after the colon, such as 9600,N,8,1, are accepted and do not change which
// device is opened.
TEST(DeviceChannel, SerialPortsEndLinesWithCarriageReturnOnly) {
    for (const auto& [name, path] : std::vector<std::pair<std::string, std::string>>{
             {"com1:", "/dev/ttyS0"}, {"COM1:9600,N,8,1", "/dev/ttyS0"}, {"Com2:", "/dev/ttyS1"}}) {
        DeviceFixture f;
        f.device("/dev/ttyS0", true);
        f.device("/dev/ttyS1", true);
        f.channels.openForOutput(name, 1);
        ChannelRecord* channel = f.channels.channel(1);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->kind, ChannelKind::Serial);
        EXPECT_EQ(channel->pathName, path);
        EXPECT_TRUE(f.files.rawPaths.contains(path)) << name;  // raw for the channel's life
        f.line("AT");
        f.line(std::string(300, 's'));
        f.channels.closeChannel(1);
        EXPECT_EQ(f.files.files[path], "AT\r" + std::string(300, 's') + "\r") << name;
        // Closing has to take the device out of raw mode again.
        EXPECT_FALSE(f.files.rawPaths.contains(path));
        EXPECT_EQ(f.files.openHandles(), 0);
    }
}

// The error depends on the stage that fails: a missing device or a refused open is an unavailable
// device, a refused raw mode is a device I/O error, and a failed write is a device fault.
TEST(DeviceChannel, SerialPortFailures) {
    DeviceFixture missing;
    EXPECT_EQ(missing.errorOf([&] { missing.channels.openForOutput("com1:", 1); }), err::deviceUnavailable);

    DeviceFixture refused;
    refused.device("/dev/ttyS1", true);
    refused.files.openErrors["/dev/ttyS1"] = FileFailure::IoError;
    EXPECT_EQ(refused.errorOf([&] { refused.channels.openForOutput("com2:", 1); }), err::deviceUnavailable);

    DeviceFixture noRaw;
    noRaw.device("/dev/ttyS0", true);
    noRaw.files.rawOutputFailure = FileFailure::IoError;
    EXPECT_EQ(noRaw.errorOf([&] { noRaw.channels.openForOutput("com1:", 1); }), err::deviceIoError);
    EXPECT_FALSE(noRaw.channels.anyOpen());
    // Raw mode is refused after the device has been opened, so the failed open has to close the
    // handle itself.
    EXPECT_EQ(noRaw.files.openHandles(), 0);

    DeviceFixture failing;
    failing.device("/dev/ttyS0", true);
    failing.channels.openForOutput("com1:", 1);
    failing.files.failAt = failing.files.calls + 1;
    failing.files.failWith = FileFailure::IoError;
    EXPECT_EQ(failing.errorOf([&] { failing.line("AT"); }), err::deviceFault);
}

// The three spellings lead to the same file: the drive prefix is dropped, backslashes become
// slashes and the "." step disappears.
TEST(DeviceChannel, PathsThatAreCharacterDevicesAreWrittenByteByByteAndNeverCut) {
    // As typed, with a drive prefix and backslashes, or plainly.
    for (const char* name : {"/dev/null", "c:\\dev\\null", "C:/dev\\.\\null"}) {
        DeviceFixture f;
        f.device("/dev/null");
        f.files.files["/dev/null"] = "before";
        f.channels.openForOutput(name, 1);
        ChannelRecord* channel = f.channels.channel(1);
        ASSERT_NE(channel, nullptr);
        EXPECT_TRUE(channel->isCharacterDevice);
        // A buffer of one byte is what makes every write below a single byte, and with no
        // truncation pending the earlier content stays.
        EXPECT_EQ(channel->bufferSize, 1u);
        EXPECT_FALSE(channel->truncatePending);
        f.print.selectChannel(1);
        f.print.printText("par");
        // The two items join to "part one": 1Ah is left out on a character device, as on a
        // printer.
        f.print.printTextLine("t\x1a one");
        EXPECT_EQ(f.files.files["/dev/null"], "beforepart one\r\n") << name;  // all out at the line end
        f.line("");
        f.channels.closeChannel(1);
        EXPECT_EQ(f.files.files["/dev/null"], "beforepart one\r\n\r\n");
        for (std::size_t count : f.files.writes) EXPECT_EQ(count, 1u);
        for (const auto& call : f.files.log) EXPECT_NE(call, "truncate");
        EXPECT_EQ(f.files.openHandles(), 0);
    }
}

// A terminal named by its path gets the same raw mode as a serial port, but its lines end in CR
// LF. If raw mode is refused, the open fails and leaves no channel or handle behind.
TEST(DeviceChannel, TerminalIsRawForTheChannelsLife) {
    DeviceFixture f;
    f.device("/dev/tty", true);
    f.channels.openForOutput("/dev/tty", 1);
    EXPECT_TRUE(f.files.rawPaths.contains("/dev/tty"));
    f.line("shown");
    f.channels.closeChannel(1);
    EXPECT_FALSE(f.files.rawPaths.contains("/dev/tty"));
    EXPECT_EQ(f.files.files["/dev/tty"], "shown\r\n");

    DeviceFixture refused;
    refused.device("/dev/tty", true);
    refused.files.rawOutputFailure = FileFailure::Other;
    EXPECT_EQ(refused.errorOf([&] { refused.channels.openForOutput("/dev/tty", 1); }), err::deviceIoError);
    EXPECT_FALSE(refused.channels.anyOpen());
    EXPECT_EQ(refused.files.openHandles(), 0);
}

TEST(DeviceChannel, CharacterDeviceFailures) {
    // A cut-short write gives up the channel; a refused one or a refused
    // close raises the device's error.
    DeviceFixture cut;
    cut.device("/dev/null");
    cut.channels.openForOutput("/dev/null", 1);
    cut.files.failAt = cut.files.calls + 1;
    // No failure together with a count of 0 means that the write took none of its byte without
    // reporting why.
    cut.files.failWith = FileFailure::None;
    cut.files.shortCount = 0;
    EXPECT_EQ(cut.errorOf([&] { cut.line("ab"); }), err::deviceIoError);
    EXPECT_FALSE(cut.channels.anyOpen());
    EXPECT_EQ(cut.files.openHandles(), 0);

    DeviceFixture refused;
    refused.device("/dev/null");
    refused.channels.openForOutput("/dev/null", 1);
    refused.files.failAt = refused.files.calls + 1;
    refused.files.failWith = FileFailure::Other;
    EXPECT_EQ(refused.errorOf([&] { refused.line("ab"); }), err::deviceIoError);

    DeviceFixture closing;
    closing.device("/dev/null");
    closing.channels.openForOutput("/dev/null", 1);
    // The whole line is written out by its end, so no byte is left for the close to write and the
    // next file call is the close itself.
    closing.line("ab");
    closing.files.failAt = closing.files.calls + 1;  // the close
    closing.files.failWith = FileFailure::Other;
    EXPECT_EQ(closing.errorOf([&] { closing.channels.closeChannel(1); }), err::deviceIoError);
    // Even when the close fails, the channel and its handle are gone; the error is only reported.
    EXPECT_FALSE(closing.channels.anyOpen());
    EXPECT_EQ(closing.files.openHandles(), 0);
}

}  // namespace
}  // namespace question::test
