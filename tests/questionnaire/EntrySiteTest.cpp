// The statements the entries' lines are written by, which a failed write
// names: one per entry row and line kind, and one per bound of each group.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "questionnaire/BlockTable.h"
#include "questionnaire/QuestionnaireEntries.h"

namespace question::test {
namespace {

// Checks that a questionnaire line can be traced to the place it is written from. The first test
// gathers the locations behind entryLineSite and groupBoundSite in a map and requires them to
// differ from one another. The second lets writeEntry write into a SiteLog and compares each
// recorded site with the one entryLineSite gives for the same entry and kind.
constexpr LineKind lineKinds[] = {LineKind::Display, LineKind::Answer, LineKind::Bracket, LineKind::Level,
                                  LineKind::Empty};

TEST(EntrySites, EachRowAndKindIsAPlaceOfItsOwnTheSameEachTime) {
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::string> seen;
    auto add = [&](const CallSite& site, const std::string& what) {
        const ErrorLocation at = locationOf(site);
        EXPECT_EQ(locationOf(site), at) << what;
        // On a duplicate key emplace keeps the earlier text, so the failure message can name both
        // holders of the place.
        const auto [place, fresh] = seen.emplace(std::pair{at.segment, at.offset}, what);
        EXPECT_TRUE(fresh) << what << " and " << place->second << " name one place";
    };
    for (Entry entry : questionnaireEntries())
        for (LineKind kind : lineKinds)
            add(entryLineSite(entry, kind), "entry " + std::to_string(static_cast<int>(entry)) + ", kind " +
                                                std::to_string(static_cast<int>(kind)));
    for (const QuestionBlock& block : questionBlocks()) {
        // Blocks without brackets have no group bounds to ask a site for.
        if (!block.bracketsFollowUps) continue;
        add(groupBoundSite(block.entry, LineRun::GroupStart), std::string(block.name) + "'s group opening");
        add(groupBoundSite(block.entry, LineRun::GroupEnd), std::string(block.name) + "'s group closing");
    }
    // A statement of the source stays apart from them all.
    add(std::source_location::current(), "a statement of this file");
}

class SiteLog : public QuestionnaireLines {
public:
    // Keeps the kind beside the site, since the test needs both to look up the expected place.
    void write(const QuestionnaireLine& line, CallSite site) override { lines.emplace_back(line.kind, site); }
    std::vector<std::pair<LineKind, CallSite>> lines;
};

TEST(EntrySites, AnEntrysLinesAreWrittenByItsRow) {
    for (Entry entry : questionnaireEntries()) {
        SiteLog log;
        writeEntry(log, entry, requiredMarker, 7.0f);
        // With no lines the loop below would pass without comparing anything.
        ASSERT_FALSE(log.lines.empty());
        for (const auto& [kind, site] : log.lines)
            EXPECT_EQ(locationOf(site), locationOf(entryLineSite(entry, kind))) << static_cast<int>(entry);
    }
}

}  // namespace
}  // namespace question::test
