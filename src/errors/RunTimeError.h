#pragma once
// The ways a run is cut short. A failing service throws; the prompted read
// catches run-time errors while it converts an answer, and everything else
// reaches the one handler around the interview.

#include <cstdint>
#include <source_location>
#include <string>

#include "platform/Ending.h"

namespace question {

// Names the interview's statement whose service call failed.
struct ErrorLocation {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    friend bool operator==(const ErrorLocation&, const ErrorLocation&) = default;
};

// Where the interview called a service, the statement a failure names: a
// statement of its source, or one that a row of one of its tables stands
// for (a questionnaire entry's row writes its lines of each kind as one
// statement per kind). A service takes its caller's as a default argument
// written `CallSite site = std::source_location::current()`: the current
// location must be taken in the default argument itself to be the caller's.
class CallSite {
public:
    // The statement at `where`.
    constexpr CallSite(const std::source_location& where) noexcept : where_(where) {}  // NOLINT: implicit by design
    // Statement `statement` (0 to 7) of row `row` (0 to 4095) of the table
    // in the file of `table`.
    constexpr CallSite(const std::source_location& table, std::uint16_t row, std::uint8_t statement) noexcept
        : where_(table), row_(row), statement_(statement), ofRow_(true) {}

    const std::source_location& where() const { return where_; }
    bool ofRow() const { return ofRow_; }
    std::uint16_t row() const { return row_; }
    std::uint8_t statement() const { return statement_; }

private:
    std::source_location where_;
    std::uint16_t row_ = 0;
    std::uint8_t statement_ = 0;
    bool ofRow_ = false;
};

// A stable location for a call site of the interview: the segment is taken
// from the source file's name; the offset is the statement's line, below
// 8000h, or for a table's row 8000h and up, eight statements to a row.
ErrorLocation locationOf(const CallSite& site);

// "0ABC:1234": four upper-case hexadecimal digits, a colon, four more.
std::string formatLocation(ErrorLocation location);

enum class ErrorClass : std::uint8_t {
    Numbered,  // a numbered run-time error, reported with its location
    Internal,  // "String space corrupt": no number, reported with its location
    Startup,   // a failed start-up check: message alone, no location, no key wait
};

// Where a failing file service was working, for the line a script reads on
// standard error; the report on the screen does not show it.
struct FailurePlace {
    std::string name;      // the output name as the sysop typed it; empty when none
    std::string reason;    // the system's words for the failure behind it; empty when none
    std::string advice;    // what the sysop may do about it; empty when none
    std::string keptName;  // a partial file kept beside an existing one; empty when none
    // What is to be known of the files kept (whether the new one is
    // complete, the command that puts it in place, where the old bytes
    // are); said in place of "kept in KEPT" when not empty.
    std::string keptWords;
    bool replacedUnconfirmed = false;  // the new questionnaire is in place, its directory not synced
    long inputLine = 0;                // the line of redirected input being read; 0 when none
};

class RunTimeError {
public:
    explicit RunTimeError(int number) : number_(number) {}
    // A numbered error of a file service working on the name typed, with the
    // system's reason behind it (empty when none).
    RunTimeError(int number, std::string name, std::string reason) : number_(number) {
        place_.name = std::move(name);
        place_.reason = std::move(reason);
    }
    RunTimeError(ErrorClass kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    int number() const { return number_; }
    ErrorClass kind() const { return kind_; }
    // The report's text: the message of the number, or the text given.
    std::string message() const;
    const FailurePlace& place() const { return place_; }
    FailurePlace& place() { return place_; }

private:
    int number_ = 0;
    ErrorClass kind_ = ErrorClass::Numbered;
    std::string message_;
    FailurePlace place_;
};

// The fixed text of an error number; a number without one gives
// "Unprintable error".
std::string errorMessage(int number);

// Raises a numbered run-time error; never returns.
[[noreturn]] void raiseError(int number);

// Ctrl-C or Ctrl-Break read by the line editor.
struct BreakRequest {};

// A hang-up, a termination or a terminal that ended: the run ends without
// the exit prompt.
struct TerminationRequest {
    Ending ending;
};

// A file call that waited (an open, a write) was cut short by a signal that
// ends the run; the keys hold that signal as their next event.
struct InterruptedCall {};

// Error numbers used by the services.
namespace err {
inline constexpr int illegalFunctionCall = 5;
inline constexpr int overflow = 6;
inline constexpr int outOfMemory = 7;
inline constexpr int divisionByZero = 11;
inline constexpr int typeMismatch = 13;
inline constexpr int outOfStringSpace = 14;
inline constexpr int deviceTimeout = 24;
inline constexpr int deviceFault = 25;
inline constexpr int outOfPaper = 27;
inline constexpr int badFileNameOrNumber = 52;
inline constexpr int fileNotFound = 53;
inline constexpr int badFileMode = 54;
inline constexpr int fileAlreadyOpen = 55;
inline constexpr int deviceIoError = 57;
inline constexpr int diskFull = 61;
inline constexpr int inputPastEndOfFile = 62;
inline constexpr int badFileName = 64;
inline constexpr int tooManyFiles = 67;
inline constexpr int deviceUnavailable = 68;
inline constexpr int permissionDenied = 70;
inline constexpr int diskNotReady = 71;
inline constexpr int diskMediaError = 72;
inline constexpr int pathFileAccessError = 75;
inline constexpr int pathNotFound = 76;
inline constexpr int unprintable = 255;
}  // namespace err

}  // namespace question
