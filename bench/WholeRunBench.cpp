// A whole interactive run in-process, presented on a terminal that is not
// there: the keys of a sysop typing one key at a time, the terminal
// presenter bringing the terminal up to date before every wait for a key, and
// the bytes it writes counted against the screen cells that changed.
//
// Figures (counters of the benchmark, taken from the last run):
//   bytes             bytes the presenter wrote over the run
//   cells             cells that changed between one presented screen and the next
//   bytes_per_cell    bytes / cells (goal: at most 2)
//   cells_scrolled    the same count after the best scroll of the view
//                     (0 to 24 rows) between the two screens: what a
//                     terminal that scrolls still has to be told
//   bytes_per_cell_scrolled  bytes / cells_scrolled
//   scroll_updates    updates whose best match is the old view scrolled
//   repaints          of those, the ones sent without a scroll of the terminal
//                     (goal: 0, never a full repaint where a scroll would do)
//   wasteful_updates  updates of more than 2 bytes per changed cell plus 64
//   keys_left         keys the run did not read (0: the run went as scripted)
//   exit_status       the run's exit status (0: the normal end)
//
// Arg: the number of closing-text lines typed (each scrolls the view).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "console/Console.h"
#include "interview/Interview.h"
#include "platform/TextDisplay.h"
#include "platform/vt/TerminalPresenter.h"
#include "support/BlockAnswers.h"
#include "support/FakeProcess.h"
#include "support/MemoryFiles.h"
#include "support/ScriptedKeys.h"

namespace {

using namespace question;
using question::test::Answers;
using question::test::Arrival;
using question::test::FakeProcess;
using question::test::MemoryFiles;
using question::test::ScriptedKeys;
using question::test::walkBlocks;

constexpr int viewRows = 24;

struct Figures {
    std::size_t bytes = 0;
    std::size_t cells = 0;
    std::size_t cellsScrolled = 0;
    int updates = 0;
    int scrollUpdates = 0;
    int repaints = 0;
    int wastefulUpdates = 0;
};

int rowDifference(const TextDisplay& now, int row, const TextDisplay& before, int beforeRow) {
    int changed = 0;
    for (int column = 1; column <= now.columns(); ++column) {
        const Cell was = beforeRow <= viewRows ? before.at(beforeRow, column) : Cell{};
        if (!(now.at(row, column) == was)) ++changed;
    }
    return changed;
}

// The process of an interactive run (the tests' own, at a terminal) whose
// terminal is the presenter alone.
class PresentedProcess : public FakeProcess {
public:
    explicit PresentedProcess(TextDisplay& display) : display_(display), shown_(display.columns(), display.rows()) {}

    void bell() override {
        FakeProcess::bell();
        present();
        figures.bytes += 1;  // BEL
    }
    void hold(std::chrono::milliseconds duration) override {
        FakeProcess::hold(duration);
        present();
    }

    void present() override {
        FakeProcess::present();
        const std::string bytes = presenter_.update(display_);
        if (bytes.empty()) return;
        ++figures.updates;
        figures.bytes += bytes.size();

        int plain = 0;
        for (int row = 1; row <= display_.rows(); ++row) plain += rowDifference(display_, row, shown_, row);
        // The best scroll of the view; the soft-key row never scrolls.
        int best = plain;
        int bestShift = 0;
        const int softKeys = rowDifference(display_, display_.rows(), shown_, display_.rows());
        for (int shift = 1; shift < viewRows; ++shift) {
            int changed = softKeys;
            for (int row = 1; row <= viewRows && changed < best; ++row)
                changed += rowDifference(display_, row, shown_, row + shift);
            if (changed < best) {
                best = changed;
                bestShift = shift;
            }
        }
        figures.cells += static_cast<std::size_t>(plain);
        figures.cellsScrolled += static_cast<std::size_t>(best);
        // A scroll would do when it leaves less than half the changes to draw,
        // both against the old screen and against a blank one (after a clear,
        // old text moved out of sight matches nothing worth keeping).
        TextDisplay blank(display_.columns(), display_.rows());
        int fromBlank = 0;
        for (int row = 1; row <= display_.rows(); ++row) fromBlank += rowDifference(display_, row, blank, row);
        if (bestShift > 0 && best < plain / 2 && best < fromBlank / 2) {
            ++figures.scrollUpdates;
            // IND or RI: the presenter scrolls its region with them.
            const bool scrolled = bytes.find(
                                      "\x1b"
                                      "D") != std::string::npos ||
                                  bytes.find(
                                      "\x1b"
                                      "M") != std::string::npos;
            if (!scrolled) {
                ++figures.repaints;
                if (std::getenv("WHOLE_RUN_VERBOSE"))
                    std::fprintf(stderr, "update %d: shift %d leaves %d of %d cells, sent %zu bytes without a scroll\n",
                                 figures.updates, bestShift, best, plain, bytes.size());
            }
        }
        if (figures.updates > 1 && bytes.size() > 2 * static_cast<std::size_t>(plain) + 64) ++figures.wastefulUpdates;
        shown_ = display_;
    }

    Figures figures;

private:
    TextDisplay& display_;
    TextDisplay shown_;
    TerminalPresenter presenter_{TerminalCapabilities{true, false}};
};

// The tests' keys typed one at a time (each is there only after the editor
// has looked), with the terminal brought up to date before each wait, as a
// terminal's key source does.
class TypedKeys : public ScriptedKeys {
public:
    explicit TypedKeys(Process& process) : ScriptedKeys(Arrival::OneAtATime), process_(process) {}
    Key waitKey() override {
        process_.present();
        return ScriptedKeys::waitKey();
    }

private:
    Process& process_;
};

// A sysop's whole run: the path (with a typing slip mended), instructions,
// every question answered yes with a menu choice, the access level, a
// closing text, and the key at the end.
void sysopRun(ScriptedKeys& script, int closingLines) {
    auto answer = [&script](std::string_view text) { script.type(text).type("\r"); };
    script.type("c:\\tk\\work\\tknewu.qeu").type("\b\b").type("ue\r");
    answer("y");
    answer("3");
    answer("Welcome to the board! Please answer the questions below as well");
    script.type("as you can.").press(keyHome).press(keyInsert).type("Please answer ").press(keyEnd).type("\r");
    answer("The sysop reads every questionnaire.");
    // The full name, optional; yes to every block, the menus alternating
    // between 1 and 2 up to the access level (100), then "yes" and 2.
    int asked = 0;
    bool levelAsked = false;
    const Answers blocks = walkBlocks([&](const QuestionBlock& block) -> Answers {
        ++asked;
        switch (block.kind) {
        case BlockKind::NameChoice: return {"1", "1"};
        case BlockKind::AccessLevel: levelAsked = true; return {"y", "100"};
        case BlockKind::YesNo: break;
        }
        if (levelAsked) return {"yes", "2"};
        return {"y", asked % 2 ? "1" : "2"};
    });
    for (const std::string& text : blocks) answer(text);
    answer("y");
    answer(std::to_string(closingLines));
    for (int line = 1; line <= closingLines; ++line) {
        script.type("Thanks for filling out the questionnaire, line ").type(std::to_string(line));
        script.press(keyLeft, modCtrl).press(keyEnd).type(" of the closing text.\r");
    }
    script.type(" ");
}

void interactiveRun(benchmark::State& state) {
    Figures figures;
    std::size_t left = 0;
    int status = 0;
    for (auto _ : state) {
        TextDisplay display(80, 25);
        PresentedProcess process(display);
        TypedKeys typed(process);
        sysopRun(typed, static_cast<int>(state.range(0)));
        MemoryFiles files;
        files.directories.insert({"/tk", "/tk/work"});
        Console console(Platform{display, typed, files, process});
        status = runProgram(console);
        process.present();
        figures = process.figures;
        left = typed.remaining();
    }
    auto ratio = [](std::size_t bytes, std::size_t cells) {
        return cells == 0 ? 0.0 : static_cast<double>(bytes) / static_cast<double>(cells);
    };
    state.counters["bytes"] = static_cast<double>(figures.bytes);
    state.counters["cells"] = static_cast<double>(figures.cells);
    state.counters["bytes_per_cell"] = ratio(figures.bytes, figures.cells);
    state.counters["cells_scrolled"] = static_cast<double>(figures.cellsScrolled);
    state.counters["bytes_per_cell_scrolled"] = ratio(figures.bytes, figures.cellsScrolled);
    state.counters["updates"] = figures.updates;
    state.counters["scroll_updates"] = figures.scrollUpdates;
    state.counters["repaints"] = figures.repaints;
    state.counters["wasteful_updates"] = figures.wastefulUpdates;
    state.counters["keys_left"] = static_cast<double>(left);
    state.counters["exit_status"] = status;
}

}  // namespace

BENCHMARK(interactiveRun)->Arg(5)->Arg(100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
