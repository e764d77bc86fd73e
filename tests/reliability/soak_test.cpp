// Soak: the whole program on the headless backend over the three sample databases, driven by
// long random key sequences with fixed seeds, its invariants checked at every key wait: the
// search items' ranges and choices, the main menu's item, the match list within its counts,
// the cursor on the screen, no file left open between sessions; every run ends with status 0.
// KESTROVA_SOAK_KEYS sets the keys per seed (a few thousand by default; see RELIABILITY.md).
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <deque>
#include <random>

#include "criteria/choice_tables.h"
#include "criteria/main_menu.h"
#include "criteria/search_criteria.h"
#include "frame/program.h"
#include "mkdb/sample_listings.h"
#include "platform/system/files.h"
#include "platform/system/time_of_day.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/video.h"
#include "search/match_list.h"
#include "support/listing_fixture.h"

namespace {

using platform::keyboard::Key;

// What a caller might press, the keys the screens use weighted up; ESC is rare so that a run
// is not cut short at the database menu every few keys.
std::vector<Key> KeyAlphabet() {
    std::vector<Key> keys;
    for (const char character :
         {'\r', '\r', '\r', 'x', 'x', 'S', 'L', 'Q', 'O', 'N', 'R', 'G', 'B', 'T',
          'Y',  'A',  'U',  'D', 'C', 'H', 'F', 's', 'l', 'q', 'o', 'n', '1', '2',
          '3',  '4',  '5',  '6', '7', '8', '9', '0', ' ', '+', '-', '?', '#'}) {
        keys.push_back(Key::Char(character));
    }
    for (const char scan :
         {platform::keyboard::ScanUp, platform::keyboard::ScanDown, platform::keyboard::ScanUp,
          platform::keyboard::ScanDown, platform::keyboard::ScanLeft, platform::keyboard::ScanRight,
          platform::keyboard::ScanHome, platform::keyboard::ScanEnd, platform::keyboard::ScanPageUp,
          platform::keyboard::ScanPageDown, platform::keyboard::ScanF1}) {
        keys.push_back(Key::Extended(scan));
    }
    return keys;
}

// Runs of keys a caller would type to get somewhere: 3 bedrooms or more and a search from the
// main menu, the view menu, the short list, the long view. Mixed into the random keys, they
// take the soak to every screen; the random keys around them go where they go.
std::vector<std::vector<Key>> Errands() {
    const Key down = Key::Down;
    const std::vector<Key> search = {Key::Char('3'), Key::Char('R'), Key::Char('R'), Key::Char('R'),
                                     Key::Enter,     Key::Enter,     Key::Char('x')};
    std::vector<std::vector<Key>> errands = {
        search, {down, Key::Enter}, {Key::Char('S')}, {Key::Char('L')}, {Key::Char('O')}};
    std::vector<Key> longView = search;
    longView.insert(longView.end(), {down, Key::Enter, Key::Char('L'), Key::Char('O')});
    errands.push_back(longView);
    std::vector<Key> shortList = search;
    shortList.insert(shortList.end(), {down, Key::Enter, Key::Char('S'), Key::Char('N')});
    errands.push_back(shortList);
    return errands;
}

std::deque<Key> RandomKeys(std::mt19937& random, int count) {
    static const std::vector<Key> alphabet = KeyAlphabet();
    static const std::vector<std::vector<Key>> errands = Errands();
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<std::size_t> pickErrand(0, errands.size() - 1);
    std::uniform_int_distribution<int> percent(0, 199);
    std::deque<Key> keys;
    while (static_cast<int>(keys.size()) < count) {
        const int roll = percent(random);
        if (roll == 0) {
            keys.push_back(Key::Esc);
        } else if (roll < 30) {
            const auto& errand = errands[pickErrand(random)];
            keys.insert(keys.end(), errand.begin(), errand.end());
        } else {
            keys.push_back(alphabet[pick(random)]);
        }
    }
    return keys;
}

bool ChoiceInRange(int choice, const criteria::ChoiceTable& table) {
    return choice >= 1 && choice <= table.Count();
}

// The first broken invariant, or empty when they all hold.
std::string BrokenInvariant(int homesInDatabase) {
    using namespace criteria;
    const SearchCriteria& c = State.criteria;
    if (State.currentMainItem < 1 || State.currentMainItem > MainMenuItemCount)
        return "CurrentMainItem";
    const struct {
        int choice;
        const ChoiceTable& table;
        const char* name;
    } choices[] = {{c.AreaChoice, AreaChoices, "area"},
                   {c.BedroomsChoice, BedroomsChoices, "bedrooms"},
                   {c.BathsChoice, BathsChoices, "baths"},
                   {c.GarageChoice, GarageChoices, "garage"},
                   {c.LotSizeChoice, LotSizeChoices, "lot size"},
                   {c.LotDescriptionAChoice, LotDescriptionChoices, "lot description A"},
                   {c.LotDescriptionBChoice, LotDescriptionChoices, "lot description B"},
                   {c.HeatChoice, HeatChoices, "heat"},
                   {c.FinancingChoice, FinancingChoices, "financing"}};
    for (const auto& entry : choices) {
        if (!ChoiceInRange(entry.choice, entry.table)) return std::string("choice ") + entry.name;
    }
    if (c.PriceMin < 0 || c.PriceMax < 0) return "price below 0";
    if (c.SquareFeetMin < 0 || c.SquareFeetMax < 0) return "square feet below 0";
    if (c.ActiveFlags[PriceLowSlot] && c.PriceMin > c.PriceMax) return "price range";
    if (c.ActiveFlags[SquareFeetLowSlot] && c.SquareFeetMin > c.SquareFeetMax) {
        return "square feet range";
    }
    const int length = search::MatchListLength();
    if (length < 0 || length > search::MatchListCapacity) return "match list length";
    if (length > homesInDatabase) return "more matches than homes";
    for (int slot = 1; slot <= search::MatchCountSlots; ++slot) {
        if (search::State.matchCounts[slot] < 0 ||
            search::State.matchCounts[slot] > homesInDatabase) {
            return "match count " + std::to_string(slot);
        }
    }
    for (int position = 1; position <= length; ++position) {
        const int record = search::State.matchList[position];
        if (record < 2 || record > homesInDatabase + 1) return "match list record";
        if (position > 1 && record <= search::State.matchList[position - 1])
            return "match list order";
    }
    const platform::CursorState cursor = platform::TakeSnapshot().cursor;
    if (cursor.row < 1 || cursor.row > platform::ScreenRows || cursor.column < 1 ||
        cursor.column > platform::ScreenColumns + 1) {
        return "cursor";
    }
    return {};
}

// Screens told apart by a text they show, so that a soak shows it went everywhere.
constexpr std::array<std::string_view, 7> Landmarks = {"Description Of Database",
                                                       "Search Database For Matches",
                                                       "Search Complete",
                                                       "View Menu",
                                                       "<N>ext Screen",
                                                       "Page 1 of 2",
                                                       "Page 2 of 2"};

std::string ScreenText() {
    const platform::ScreenSnapshot screen = platform::TakeSnapshot();
    std::string text;
    for (const platform::Cell& cell : screen.cells) text += static_cast<char>(cell.character);
    return text;
}

struct SoakResult {
    long keys = 0;
    int sessions = 0;
    std::array<long, Landmarks.size()> seen{};  // key waits on each landmark screen
    std::string broken;  // the first broken invariant, with the key count where it broke
};

platform::TimeOfDay FixedTime() { return platform::TimeOfDay{10, 30, 0}; }

// Sessions of up to 2000 random keys each until `totalKeys` keys have been taken.
SoakResult Soak(unsigned seed, long totalKeys, int largestDatabase) {
    SoakResult result;
    std::mt19937 random(seed);
    platform::SetTimeOfDaySource(FixedTime);
    const platform::keyboard::KeyWaitObserver observer = [&] {
        ++result.keys;
        const std::string text = ScreenText();
        for (std::size_t i = 0; i < Landmarks.size(); ++i) {
            if (text.find(Landmarks[i]) != std::string::npos) ++result.seen[i];
        }
        if (result.broken.empty()) {
            const std::string broken = BrokenInvariant(largestDatabase);
            if (!broken.empty()) {
                result.broken = broken + " after key " + std::to_string(result.keys);
            }
        }
    };
    frame::Settings settings;
    settings.display = frame::DisplayChoice::Color;
    settings.printer = "true";
    while (result.keys < totalKeys && result.broken.empty()) {
        const int status = frame::RunKestrovaHeadless(settings, RandomKeys(random, 2000), observer);
        ++result.sessions;
        if (status != 0) result.broken = "exit status " + std::to_string(status);
        if (platform::files::OpenFileCount() != 0) result.broken = "files left open";
    }
    platform::SetTimeOfDaySource(nullptr);
    return result;
}

long KeysPerSeed() {
    const char* setting = std::getenv("KESTROVA_SOAK_KEYS");
    return setting != nullptr ? std::atol(setting) : 4000;
}

TEST(Soak, RandomKeysOverTheSampleDatabasesKeepEveryInvariant) {
    testsupport::ScratchDirectory directory;
    ASSERT_TRUE(mkdb::WriteSampleDatabases(directory.Path().string()));
    int largest = 0;
    for (const mkdb::SampleDatabase& database : mkdb::SampleDatabases) {
        largest = std::max(largest, database.homes);
    }
    long keys = 0;
    for (const unsigned seed : {1u, 2u, 3u}) {
        const SoakResult result = Soak(seed, KeysPerSeed(), largest);
        EXPECT_EQ(result.broken, "") << "seed " << seed;
        EXPECT_GE(result.keys, KeysPerSeed()) << "seed " << seed;
        keys += result.keys;
        std::printf("soak seed %u: %ld keys in %d sessions;", seed, result.keys, result.sessions);
        for (std::size_t i = 0; i < Landmarks.size(); ++i) {
            std::printf(" [%s] %ld", std::string(Landmarks[i]).c_str(), result.seen[i]);
            EXPECT_GT(result.seen[i], 0) << "seed " << seed << " never reached " << Landmarks[i];
        }
        std::printf("\n");
    }
    std::printf("soak: %ld keys in all\n", keys);
}

}  // namespace
