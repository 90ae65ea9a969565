// What the POSIX program says of itself: --charset on its command line, and
// the help text's lines on signals, the stack and the manual page.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interview/CommandLine.h"
#include "platform/posix/PosixProgramWords.h"
#include "platform/vt/Charset.h"

namespace question::test {
namespace {

using Request = CommandLine::Request;

// The tail that each refusal below carries; the cases leave it out and the comparison adds it.
const std::string tryHelp = " (question --help lists the options)";

TEST(CharsetOption, TakesANameTheCharacterSetsKnow) {
    struct Case {
        std::vector<std::string_view> arguments;
        // Empty where no --charset is given.
        std::optional<Charset> charset;
    };
    for (const Case& c : {
             Case{{}, std::nullopt}, Case{{"--charset", "cp437"}, Charset::cp437},
             Case{{"--charset=ISO-8859-1"}, Charset::latin1}, Case{{"--charset", "UTF-8"}, Charset::utf8},
             Case{{"--charset=ascii", "--charset=koi8-r"}, Charset::koi8r},  // the last one counts
         }) {
        // The arguments come without the program's name, so the empty list is a plain start and
        // must give an interview.
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.request, Request::Interview) << line.refusal.text();
        const std::optional<std::string_view> name = line.setting(charsetOption);
        // The setting keeps the name as text and charsetNamed turns it into a set. An unknown name
        // could look like an absent option here, which is why the request is checked first.
        EXPECT_EQ(name ? charsetNamed(*name) : std::nullopt, c.charset);
    }
}

TEST(CharsetOption, RefusesANameItDoesNotKnowAndAMissingOne) {
    // In the last case the bad name stands before --help and still wins: the run is refused, no
    // help is shown.
    const std::pair<std::vector<std::string_view>, std::string> cases[] = {
        {{"--charset=latin2"},
         "question: unknown character set 'latin2' (utf-8, cp437, latin1, latin9, cp1252, koi8-r, ascii)"},
        {{"--charset"}, "question: option '--charset' needs a value (NAME)"},
        {{"--charset", "latin2", "--help"},
         "question: unknown character set 'latin2' (utf-8, cp437, latin1, latin9, cp1252, koi8-r, ascii)"},
    };
    for (const auto& [arguments, refusal] : cases) {
        const CommandLine line = parseCommandLine(arguments);
        EXPECT_EQ(line.request, Request::Refused);
        // The whole text is compared, so a set added, renamed or moved in the list of names
        // changes these cases too.
        EXPECT_EQ(line.refusal.text(), refusal + tryHelp);
        // A refused line gives no setting, even where a name such as latin2 was typed.
        EXPECT_EQ(line.setting(charsetOption), std::nullopt);
    }
}

TEST(PosixHelpText, NamesTheSignalsTheStackLimitAndTheManualPage) {
    const std::string help = helpText();
    // Each text is looked for by itself, spacing and line end included, but their order is not
    // checked. The signal statuses are 128 plus the number: SIGINT 2 gives 130, SIGTERM 15 gives
    // 143, SIGHUP 1 gives 129.
    for (const char* line : {
             "  -h, --help          show this help and exit\n",
             "      --charset NAME  the character set of the terminal and of answer scripts\n",
             "  130    a break (Ctrl-C, or SIGINT from outside)\n",
             "  128+n  ended by signal n: 143 SIGTERM, 129 SIGHUP or a terminal that went away\n",
             "  255    a low-level start-up failure (a stack limit below 256 KiB)\n",
             "\nThe manual page: man question (docs/question.1 in the sources).\n",
         })
        EXPECT_NE(help.find(line), std::string::npos) << line << " is not in\n" << help;
}

}  // namespace
}  // namespace question::test
