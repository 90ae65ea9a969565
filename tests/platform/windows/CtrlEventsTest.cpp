// The console's control events as the system delivers them: the handler
// called on a thread of its own, as the system calls it, with each event.

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/TextDisplay.h"
#include "platform/windows/CtrlEvents.h"
#include "platform/windows/WindowsFileServices.h"
#include "platform/windows/WindowsProcess.h"

namespace question::test {
namespace {

// What ended the process in place of ExitProcess, and with what status.
std::atomic<int> endedWith{-1};
void recordEnd(unsigned status) { endedWith.store(static_cast<int>(status)); }

class CtrlEvents : public testing::Test {
protected:
    void SetUp() override {
        installCtrlHandler();
        while (takeCtrlEvent() != CtrlEvent::None) {}
        endedWith.store(-1);
    }
};

// Ctrl-C and Ctrl-Break are breaks, handled at once; the window closed and
// the shut-down end the run, the handler held until the run is done; a
// log-off, which does not say whose it is, is handled and changes nothing.
TEST_F(CtrlEvents, EachEventAsTheRunTakesIt) {
    struct Case {
        const char* name;
        DWORD type;
        CtrlEvent taken;
        bool holds;
    };
    const Case cases[] = {
        {"Ctrl-C", CTRL_C_EVENT, CtrlEvent::Break, false},
        {"Ctrl-Break", CTRL_BREAK_EVENT, CtrlEvent::Break, false},
        {"log-off", CTRL_LOGOFF_EVENT, CtrlEvent::None, false},
        {"the window closed", CTRL_CLOSE_EVENT, CtrlEvent::Close, true},
        {"shut-down", CTRL_SHUTDOWN_EVENT, CtrlEvent::Shutdown, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> returned{false};
        std::atomic<BOOL> handled{FALSE};
        std::thread system([&] {
            handled.store(handleCtrlEvent(c.type));
            returned.store(true);
        });
        if (!c.holds) {
            for (int waited = 0; waited < 5000 && !returned.load(); waited += 10) Sleep(10);
            if (!returned.load()) {
                ADD_FAILURE() << "the handler holds the run";
                endHeldProcess(0, recordEnd);
            }
            system.join();
            EXPECT_TRUE(handled.load());
            EXPECT_EQ(takeCtrlEvent(), c.taken);
            EXPECT_EQ(takeCtrlEvent(), CtrlEvent::None);
            continue;
        }
        while (!ctrlEventWaiting()) Sleep(1);
        EXPECT_EQ(takeCtrlEvent(), c.taken);
        Sleep(50);
        EXPECT_FALSE(returned.load()) << "the handler returned before the run was done";
        endHeldProcess(129, recordEnd);
        system.join();
        EXPECT_EQ(endedWith.load(), 129) << "the run's status ends the process";
        EXPECT_TRUE(handled.load());
        endedWith.store(-1);
    }
    // A type the handler does not know goes on to the next handler.
    EXPECT_FALSE(handleCtrlEvent(7));
}

// The title's hold of a second and a half ends when the window is closed,
// so that the run closes its file within the time the system gives.
TEST_F(CtrlEvents, TheTitlesHoldEndsWhenTheWindowCloses) {
    TextDisplay display(80, 25);
    WindowsProcess process(display, nullptr, true, true);
    std::thread system([] {
        Sleep(100);
        handleCtrlEvent(CTRL_CLOSE_EVENT);
    });
    const auto start = std::chrono::steady_clock::now();
    process.hold(std::chrono::milliseconds(30000));
    const auto held = std::chrono::steady_clock::now() - start;
    EXPECT_LT(held, std::chrono::seconds(10)) << "the hold ran its whole length";
    EXPECT_EQ(takeCtrlEvent(), CtrlEvent::Close);
    endHeldProcess(129, recordEnd);
    system.join();
}

// A write blocked on a pipe nobody reads is cancelled when the window is
// closed: the run ends as the event ends it, not when the system kills it.
TEST_F(CtrlEvents, ABlockedWriteIsCancelledWhenTheWindowCloses) {
    const std::wstring pipe = L"\\\\.\\pipe\\question-ctrl-" + std::to_wstring(GetCurrentProcessId());
    HANDLE server =
        CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 16, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    WindowsFileServices files;
    std::string name;
    for (wchar_t c : pipe) name.push_back(static_cast<char>(c));
    const FileResult opened = files.openExisting(name);
    ASSERT_FALSE(opened.failed()) << opened.reason;
    std::atomic<bool> writeReturned{false};
    std::thread system([&] {
        Sleep(200);
        handleCtrlEvent(CTRL_CLOSE_EVENT);
    });
    // Should the cancel not work, the reader comes after all, so that the
    // test fails instead of hanging.
    std::thread rescue([&] {
        for (int waited = 0; waited < 10000 && !writeReturned.load(); waited += 10) Sleep(10);
        if (writeReturned.load()) return;
        char sink[65536];
        DWORD count = 0;
        while (!writeReturned.load() && ReadFile(server, sink, sizeof sink, &count, nullptr)) {}
    });
    const std::string block(65536, 'x');
    const FileResult written =
        files.write(opened.handle(), reinterpret_cast<const std::uint8_t*>(block.data()), block.size());
    writeReturned.store(true);
    EXPECT_EQ(written.failure, FileFailure::Interrupted) << written.value << " " << written.reason;
    EXPECT_EQ(takeCtrlEvent(), CtrlEvent::Close);
    endHeldProcess(129, recordEnd);
    system.join();
    CancelIoEx(server, nullptr);
    rescue.join();
    files.close(opened.handle());
    CloseHandle(server);
}

}  // namespace
}  // namespace question::test
