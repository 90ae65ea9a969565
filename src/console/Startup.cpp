#include "console/Startup.h"

namespace question {

void startupChecks(Console& console) {
    // There is no DOS version to check on this platform. NO87 keeps its one
    // visible effect: its value, after leading blanks, is written out.
    if (auto value = console.process.environment("NO87")) {
        std::size_t start = value->find_first_not_of(' ');
        if (start != std::string::npos) console.screen.writeDirect(value->substr(start) + "\r\n");
    }
}

std::string lowLevelReport(const LowLevelFailure& failure) {
    return "\r\nrun-time error " + std::string(failure.code) + "\r\n" + std::string(failure.text) + "\r\n";
}

}  // namespace question
