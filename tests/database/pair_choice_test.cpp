// Choosing a database's pair: a swap marker that cannot be obeyed is bad data, and the pair
// is then not opened.
#include "database/pair_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace database {
namespace {

// The default owner in FileFacts and the number View hands over twice, so a listed file counts as
// the builder's own unless a test passes another owner, as the second marker case does with 4242.
constexpr std::uint32_t Owner = 1000;

platform::EntryFacts FileFacts(std::uint64_t inode, std::uint32_t owner = Owner) {
    return {true, true, 1, inode, owner, 0644};
}

struct FakeDirectory {
    std::map<std::string, platform::EntryFacts> entries;
    std::map<std::string, std::string> texts;

    // Both functions hold a pointer to this directory and look names up when called, so it must
    // outlive the view and must not move while the view is in use.
    DirectoryView View() const {
        return {[this](const std::string& name) {
                    const auto found = entries.find(name);
                    // A name without an entry gets default facts, which is how a test says that
                    // the file is missing.
                    return found == entries.end() ? platform::EntryFacts{} : found->second;
                },
                [this](const std::string& name) -> std::optional<std::string> {
                    const auto found = texts.find(name);
                    if (found == texts.end()) return std::nullopt;
                    return found->second;
                },
                {Owner, Owner}};
    }
};

TEST(PairChoice, AMarkerThatCannotBeObeyedIsBadData) {
    // The text made from this marker is well formed, so the second case gets past reading and
    // fails on the owner of homeFrom.
    const SwapMarker marker{".METRO.DAT.new-abc", "METRO.DAT", ".METRO.HMS.new-abc", "METRO.HMS"};
    struct Case {
        const char* what;
        std::string markerText;
        platform::EntryFacts newHome;
        const char* problem;
    };
    const Case cases[] = {
        {"damaged",
         "not a marker",
         {},
         "an unfinished rebuild left .METRO.swap, which cannot be read; the next kestrova-mkdb "
         "build of METRO removes it"},
        {"naming another user's file", FormatSwapMarker(marker), FileFacts(7, 4242),
         ".METRO.swap names .METRO.HMS.new-abc, which is not the builder's own file"},
    };
    for (const Case& c : cases) {
        FakeDirectory directory;
        directory.entries = {{"METRO.HMS", FileFacts(2)},
                             {"METRO.DAT", FileFacts(3)},
                             {".METRO.swap", FileFacts(4)}};
        // The damaged case has default facts and adds nothing here. Neither case lists
        // .METRO.DAT.new-abc, yet the second expects a complaint about the home file only.
        if (c.newHome.present) directory.entries[marker.homeFrom] = c.newHome;
        directory.texts[".METRO.swap"] = c.markerText;
        const PairChoice choice = ChoosePair(directory.View(), "METRO.HMS", "METRO.DAT", "METRO");
        // ASSERT stops the test here if there is no problem, because the next lines dereference
        // it.
        ASSERT_TRUE(choice.problem) << c.what;
        EXPECT_EQ(choice.problem->kind, platform::ProblemKind::BadData) << c.what;
        EXPECT_EQ(choice.problem->text, c.problem) << c.what;
    }
}

TEST(PairChoice, APairWithoutAMarkerHasNoProblem) {
    FakeDirectory directory;
    directory.entries = {{"METRO.HMS", FileFacts(2)}, {"METRO.DAT", FileFacts(3)}};
    const PairChoice choice = ChoosePair(directory.View(), "METRO.HMS", "METRO.DAT", "METRO");
    EXPECT_FALSE(choice.problem);
    EXPECT_EQ(choice.home, "METRO.HMS");
    EXPECT_EQ(choice.index, "METRO.DAT");
}

}  // namespace
}  // namespace database
