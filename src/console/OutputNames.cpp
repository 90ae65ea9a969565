#include "console/OutputNames.h"

#include <array>
#include <cctype>

#include "console/RunTimeError.h"

namespace question {

namespace {

struct DeviceRow {
    const char* name;
    DeviceName device;
};

constexpr std::array deviceTable{
    DeviceRow{"KYBD", DeviceName::Keyboard}, DeviceRow{"SCRN", DeviceName::Screen},
    DeviceRow{"CONS", DeviceName::Console},  DeviceRow{"COM1", DeviceName::Com1},
    DeviceRow{"COM2", DeviceName::Com2},     DeviceRow{"LPT1", DeviceName::Lpt1},
    DeviceRow{"LPT2", DeviceName::Lpt2},     DeviceRow{"LPT3", DeviceName::Lpt3},
    DeviceRow{"PIPE", DeviceName::Pipe},
};

}  // namespace

OutputName resolveOutputName(std::string_view name, FileServices&) {
    OutputName result;
    if (name.size() >= 5 && name[4] == ':') {
        for (const auto& row : deviceTable) {
            bool same = true;
            for (int i = 0; i < 4; ++i)
                same = same && std::toupper(static_cast<unsigned char>(name[static_cast<std::size_t>(i)])) == row.name[i];
            if (same) {
                result.device = row.device;
                result.optionText = std::string(name.substr(5));
                return result;
            }
        }
    }
    result.pathName = std::string(name);
    return result;
}

}  // namespace question
