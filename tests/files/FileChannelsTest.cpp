// The questionnaire channel on a file service that can fail on demand: the
// exact bytes on disk after each flush, the deferred truncation of an
// existing file, and the error number of every failure.

#include <gtest/gtest.h>

#include "console/PrintStatement.h"
#include "errors/RunTimeError.h"
#include "files/FileChannels.h"
#include "support/ChannelFixture.h"
#include "support/FakeProcess.h"
#include "support/MemoryFiles.h"

namespace question::test {
namespace {

const std::string path = "/work/out.que";

TEST(FileChannels, LinesEndInCarriageReturnLineFeedAndNothingIsAdded) {
    ChannelFixture f;
    f.channels.openForOutput(path, 1);
    f.line(std::string(255, 'x'));
    f.line("");
    f.print.selectChannel(1);
    f.print.printText("?");
    f.print.printText(";");
    f.print.printTextLine("Are you currently a sysop (Y/N): ");
    f.channels.closeChannel(1);
    EXPECT_EQ(f.files.files[path], std::string(255, 'x') + "\r\n\r\n?;Are you currently a sysop (Y/N): \r\n");
}

TEST(FileChannels, BytesReachTheDiskInBlocksOf512) {
    ChannelFixture f;
    f.channels.openForOutput(path, 1);
    for (int i = 0; i < 51; ++i) f.line("12345678");  // 510 bytes
    EXPECT_EQ(f.files.files[path], "");
    f.line("ab");  // 514 bytes: the 513th byte forces out the first 512
    EXPECT_EQ(f.files.files[path].size(), 512u);
    EXPECT_EQ(f.files.writes, (std::vector<std::size_t>{512}));
    f.channels.closeChannel(1);
    EXPECT_EQ(f.files.files[path].size(), 514u);
    EXPECT_EQ(f.files.writes, (std::vector<std::size_t>{512, 2}));
}

// Long items go into the buffer in pieces; the blocks that reach the disk,
// and when, are those of byte-by-byte output.
TEST(FileChannels, LongItemsReachTheDiskInTheSameBlocks) {
    struct Case {
        std::vector<std::size_t> items;  // lengths of the items of one line each
    };
    const Case cases[] = {
        {{510}}, {{511}}, {{512}}, {{1500}}, {{100, 410, 0, 600}}, {{255, 255, 255, 255, 255}}, {{2048, 1}},
    };
    for (const Case& c : cases) {
        ChannelFixture f;
        f.channels.openForOutput(path, 1);
        std::string expected;
        std::vector<std::size_t> writes;
        std::size_t pending = 0;
        char fillByte = 'a';
        for (std::size_t length : c.items) {
            const std::string item(length, fillByte++);
            f.line(item);
            expected += item + "\r\n";
            // A byte that arrives at a full buffer sends the buffer first.
            for (std::size_t i = 0; i < length + 2; ++i) {
                if (pending == 512) {
                    writes.push_back(512);
                    pending = 0;
                }
                ++pending;
            }
            EXPECT_EQ(f.files.writes, writes) << "after an item of " << length;
            EXPECT_EQ(f.files.files[path], expected.substr(0, 512 * writes.size()));
        }
        f.channels.closeChannel(1);
        writes.push_back(pending);
        EXPECT_EQ(f.files.writes, writes);
        EXPECT_EQ(f.files.files[path], expected);
    }
}

TEST(FileChannels, ColumnCountsFromTheLastCarriageReturnOfAnItem) {
    ChannelFixture f;
    f.channels.openForOutput(path, 1);
    f.print.selectChannel(1);
    f.print.printText("abc\x01\tde");
    EXPECT_EQ(f.channels.channel(1)->column, 5);
    f.print.printText(std::string(300, 'x') + "\rxy\x07z");
    EXPECT_EQ(f.channels.channel(1)->column, 3);
    f.print.printText(std::string(600, 'y'));
    EXPECT_EQ(f.channels.channel(1)->column, static_cast<std::uint8_t>(603));
    f.print.printTextLine("");
    EXPECT_EQ(f.channels.channel(1)->column, 0);
}

TEST(FileChannels, ColumnOfAnItemSeesAControlByteOrCarriageReturnAtEveryPlace) {
    // The column is counted a block at a time where the block holds no byte
    // below 20h: a control byte or a carriage return at each place of an
    // item of three blocks and a rest, against the count byte by byte.
    for (char stop : {'\x01', '\r'}) {
        for (std::size_t place = 0; place < 53; ++place) {
            ChannelFixture f;
            f.channels.openForOutput(path, 1);
            f.print.selectChannel(1);
            std::string item(53, 'q');
            item[place] = stop;
            f.print.printText(item);
            const std::size_t expected = stop == '\r' ? item.size() - place - 1 : item.size() - 1;
            EXPECT_EQ(f.channels.channel(1)->column, expected) << static_cast<int>(stop) << " at " << place;
        }
    }
}

// A flush that fails in the middle of a long item loses its block; the
// bytes before it are on the disk.
TEST(FileChannels, FailedFlushInTheMiddleOfALongItem) {
    ChannelFixture f;
    f.channels.openForOutput(path, 1);
    f.files.failAt = f.files.calls + 3;  // truncate, the first block, the second block
    f.files.failWith = FileFailure::IoError;
    const std::string item = std::string(512, 'a') + std::string(512, 'b') + std::string(100, 'c');
    const int error = ChannelFixture::errorOf([&] { f.line(item); });
    EXPECT_NE(error, 0);
    EXPECT_EQ(f.files.files[path], std::string(512, 'a'));
}

TEST(FileChannels, ExistingFileKeepsItsContentUntilTheFirstFlush) {
    ChannelFixture f;
    f.files.files[path] = std::string(10000, 'o');
    f.channels.openForOutput(path, 1);
    for (int i = 0; i < 30; ++i) f.line("12345678");  // 300 bytes
    EXPECT_EQ(f.files.files[path].size(), 10000u);
    f.channels.closeChannel(1);
    EXPECT_EQ(f.files.files[path], [] {
        std::string expected;
        for (int i = 0; i < 30; ++i) expected += "12345678\r\n";
        return expected;
    }());
}

TEST(FileChannels, OpenAndCloseLeavesAnEmptyFile) {
    ChannelFixture f;
    f.files.files[path] = "old questionnaire";
    f.channels.openForOutput(path, 1);
    f.channels.closeChannel(1);
    EXPECT_EQ(f.files.files[path], "");
    EXPECT_EQ(f.files.openHandles(), 0);
}

TEST(FileChannels, MissingFileIsCreated) {
    ChannelFixture f;
    f.channels.openForOutput(path, 1);
    f.line("a");
    f.channels.closeChannel(1);
    EXPECT_EQ(f.files.files[path], "a\r\n");
    EXPECT_EQ(f.files.log.front(), "open " + path);
    EXPECT_EQ(f.files.log[1], "create " + path);
}

TEST(FileChannels, PrintAfterAFileStatementGoesToTheScreen) {
    ChannelFixture f;
    f.channels.openForOutput(path, 1);
    f.line("to the file");
    f.print.printTextLine("to the screen");
    f.channels.closeChannel(1);
    EXPECT_EQ(f.files.files[path], "to the file\r\n");
    EXPECT_EQ(f.display.rowBytes(1).substr(0, 13), "to the screen");
}

TEST(FileChannels, NothingSplitsALongFileLine) {
    ChannelFixture f;
    f.channels.openForOutput(path, 1);
    f.print.selectChannel(1);
    f.print.printText(std::string(200, 'a'));
    f.print.printTextLine(std::string(200, 'b'));
    f.channels.closeChannel(1);
    EXPECT_EQ(f.files.files[path], std::string(200, 'a') + std::string(200, 'b') + "\r\n");
}

TEST(FileChannels, ClosingAChannelThatIsNotOpenIsIgnored) {
    ChannelFixture f;
    EXPECT_EQ(f.errorOf([&] { f.channels.closeChannel(1); }), 0);
}

TEST(FileChannels, OpenRefusals) {
    ChannelFixture f;
    EXPECT_EQ(f.errorOf([&] { f.channels.openForOutput("", 1); }), err::badFileNameOrNumber);
    EXPECT_EQ(f.errorOf([&] { f.channels.openForOutput("/missing/out.que", 1); }), err::pathNotFound);
    EXPECT_EQ(f.errorOf([&] { f.channels.openForOutput("/work", 1); }), err::pathFileAccessError);
    f.files.files["/work/ro.que"] = "keep";
    f.files.readOnly.insert("/work/ro.que");
    EXPECT_EQ(f.errorOf([&] { f.channels.openForOutput("/work/ro.que", 1); }), err::pathFileAccessError);
    EXPECT_EQ(f.files.files["/work/ro.que"], "keep");
    EXPECT_EQ(f.errorOf([&] { f.channels.openForOutput(path, 0); }), err::badFileNameOrNumber);
    f.channels.openForOutput(path, 1);
    EXPECT_EQ(f.errorOf([&] { f.channels.openForOutput(path, 1); }), err::fileAlreadyOpen);
}

// Each failure a call can have, and the error number it becomes.
struct Fault {
    const char* call;  // which call fails: "open", "create", "truncate", "write", "close"
    FileFailure failure;
    int number;
};

class ChannelFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(ChannelFaults, EachFailureHasItsNumber) {
    const Fault& fault = GetParam();
    ChannelFixture f;
    std::string call = fault.call;
    if (call != "create") {
        // A second link makes the old file one that is written in place, as
        // the PC wrote it where the system stages no copy; the calls of a
        // replacement and of a staged copy have tables of their own.
        f.files.files[path] = "old";
        f.files.facts[path].links = 2;
        f.files.staging = false;
    }
    // Calls in order: open (1) [create (2) for a new file; for the old one
    // the look for its real path (2)], then at the first flush truncate,
    // write; at close write, seek, close.
    int order = call == "open" ? 1 : call == "create" ? 2 : call == "truncate" ? 3 : call == "write" ? 4 : 6;
    f.files.failAt = order;
    f.files.failWith = fault.failure;
    int number = f.errorOf([&] {
        f.channels.openForOutput(path, 1);
        f.line("one line");
        f.channels.closeChannel(1);
    });
    EXPECT_EQ(number, fault.number) << fault.call << " " << fault.failure;
    EXPECT_FALSE(f.channels.anyOpen() && call == "close");
}

INSTANTIATE_TEST_SUITE_P(Errno, ChannelFaults,
                         ::testing::Values(Fault{"open", FileFailure::PathNotFound, err::pathNotFound},
                                           Fault{"open", FileFailure::AccessRefused, err::pathFileAccessError},
                                           Fault{"open", FileFailure::AccessRefused, err::pathFileAccessError},
                                           Fault{"open", FileFailure::IsDirectory, err::pathFileAccessError},
                                           Fault{"open", FileFailure::ReadOnly, err::permissionDenied},
                                           Fault{"open", FileFailure::InUse, err::permissionDenied},
                                           Fault{"open", FileFailure::InUse, err::permissionDenied},
                                           Fault{"open", FileFailure::NoFreeHandle, err::tooManyFiles},
                                           Fault{"open", FileFailure::NoFreeHandle, err::tooManyFiles},
                                           Fault{"open", FileFailure::IoError, err::deviceIoError},
                                           Fault{"open", FileFailure::NoDevice, err::deviceUnavailable},
                                           Fault{"open", FileFailure::Other, err::tooManyFiles},
                                           Fault{"create", FileFailure::NotFound, err::pathNotFound},
                                           Fault{"create", FileFailure::AccessRefused, err::pathFileAccessError},
                                           Fault{"create", FileFailure::DiskFull, err::tooManyFiles},
                                           Fault{"create", FileFailure::ReadOnly, err::permissionDenied},
                                           Fault{"create", FileFailure::NoFreeHandle, err::tooManyFiles},
                                           Fault{"truncate", FileFailure::IoError, err::deviceIoError},
                                           Fault{"write", FileFailure::DiskFull, err::diskFull},
                                           Fault{"write", FileFailure::QuotaExceeded, err::diskFull},
                                           Fault{"write", FileFailure::TooLarge, err::diskFull},
                                           Fault{"write", FileFailure::IoError, err::deviceIoError},
                                           Fault{"write", FileFailure::AccessRefused, err::pathFileAccessError},
                                           Fault{"write", FileFailure::InUse, err::permissionDenied},
                                           Fault{"write", FileFailure::ReadOnly, err::permissionDenied},
                                           Fault{"close", FileFailure::IoError, err::deviceIoError},
                                           Fault{"close", FileFailure::DiskFull, err::diskFull}));

TEST(FileChannels, ShortWriteIsDiskFullAndGivesUpTheFile) {
    ChannelFixture f;
    f.channels.openForOutput(path, 1);
    f.files.failAt = f.files.calls + 2;  // truncate, then the write
    f.files.failWith = FileFailure::None;
    f.files.shortCount = 100;
    int number = f.errorOf([&] {
        for (int i = 0; i < 60; ++i) f.line("12345678");
    });
    EXPECT_EQ(number, err::diskFull);
    EXPECT_FALSE(f.channels.anyOpen());
    EXPECT_EQ(f.files.openHandles(), 0);
    EXPECT_EQ(f.files.files[path].size(), 100u);
}

TEST(FileChannels, RefusedWriteKeepsTheFileOpenWithAnEmptyBuffer) {
    ChannelFixture f;
    f.channels.openForOutput(path, 1);
    f.files.failAt = f.files.calls + 2;
    f.files.failWith = FileFailure::IoError;
    int number = f.errorOf([&] {
        for (int i = 0; i < 60; ++i) f.line("12345678");
    });
    EXPECT_EQ(number, err::deviceIoError);
    ASSERT_TRUE(f.channels.anyOpen());
    f.channels.closeChannel(1);  // the lost block stays lost; what followed is written
    EXPECT_EQ(f.files.openHandles(), 0);
}

TEST(FileChannels, CloseFailureReleasesTheChannel) {
    ChannelFixture f;
    f.channels.openForOutput(path, 1);
    f.line("kept");
    f.files.failAt = f.files.calls + 4;  // truncate, write, seek, close
    f.files.failWith = FileFailure::IoError;
    EXPECT_EQ(f.errorOf([&] { f.channels.closeChannel(1); }), err::deviceIoError);
    EXPECT_FALSE(f.channels.anyOpen());
    EXPECT_EQ(f.files.files[path], "kept\r\n");
    EXPECT_EQ(f.errorOf([&] { f.channels.closeAllChannels(); }), 0);
}

}  // namespace
}  // namespace question::test
