// The device table: every device the program names has one row, found by
// the name typed in any case, with its kind, width, line end and port.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "files/OutputNames.h"
#include "support/MemoryFiles.h"

namespace question::test {
namespace {

// Ties three views of a device together: its enum value, its row from deviceRow and the name a
// user types. The first test goes from value to row to typed name and back through
// resolveOutputName, so a row under the wrong value or a name that finds another row fails. The
// second compares the rows' other fields with literal values.
TEST(DeviceTable, EachNameTypedFindsItsOwnRow) {
    MemoryFiles files;
    // The list is written by hand, so a new device is covered only once it is added here.
    for (DeviceName device :
         {DeviceName::Keyboard, DeviceName::Screen, DeviceName::Console, DeviceName::Com1, DeviceName::Com2,
          DeviceName::Lpt1, DeviceName::Lpt2, DeviceName::Lpt3, DeviceName::Pipe}) {
        const DeviceRow& row = deviceRow(device);
        EXPECT_EQ(row.device, device);
        std::string lower(row.name);
        // Only A to Z are shifted ('C' becomes 'c'); digits stay as they are.
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        for (const std::string& typed : {std::string(row.name) + ":", lower + ":"})
            EXPECT_EQ(resolveOutputName(typed, files).device, device) << typed;
    }
}

TEST(DeviceTable, PrintersAndPortsAsThePcHadThem) {
    struct Expected {
        DeviceName device;
        ChannelKind kind;
        int width;
        LineEnd lineEnd;
        std::optional<Port> port;
        // Compared only when port holds a value; the 0 beside std::nullopt is a filler.
        int number;
    };
    const Expected rows[] = {
        {DeviceName::Lpt1, ChannelKind::Printer, 80, LineEnd::CrLf, Port::Printer, 1},
        {DeviceName::Lpt3, ChannelKind::Printer, 80, LineEnd::CrLf, Port::Printer, 3},
        {DeviceName::Com1, ChannelKind::Serial, 255, LineEnd::Cr, Port::Serial, 1},
        {DeviceName::Com2, ChannelKind::Serial, 255, LineEnd::Cr, Port::Serial, 2},
        {DeviceName::Screen, ChannelKind::Screen, 0, LineEnd::ScreenLine, std::nullopt, 0},
        {DeviceName::Console, ChannelKind::Console, 255, LineEnd::CrLf, std::nullopt, 0},
    };
    for (const Expected& e : rows) {
        const DeviceRow& row = deviceRow(e.device);
        SCOPED_TRACE(std::string(row.name));
        EXPECT_EQ(row.kind, e.kind);
        EXPECT_EQ(row.width, e.width);
        EXPECT_EQ(row.lineEnd, e.lineEnd);
        EXPECT_EQ(row.port, e.port);
        if (e.port) {
            EXPECT_EQ(row.portNumber, e.number);
        }
        EXPECT_EQ(row.refusal, 0);
    }
    // Any nonzero refusal passes here; the exact number is not pinned.
    EXPECT_NE(deviceRow(DeviceName::Keyboard).refusal, 0);
    EXPECT_NE(deviceRow(DeviceName::Pipe).refusal, 0);
}

}  // namespace
}  // namespace question::test
