// Shared by the viewer and output tests: a home whose every field holds its own letter (so a
// wrong offset or width shows at once) with its two pages written out, a database of matched
// homes opened in a scratch directory, and a viewer run headless on a key script.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "database/listing_files.h"
#include "door/door_info.h"
#include "frame/program.h"
#include "frame/settings.h"
#include "output/save_print.h"
#include "platform/system/process.h"
#include "platform/system/time_of_day.h"
#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/video.h"
#include "screen/clock.h"
#include "screen/run_mode.h"
#include "screen/screen.h"
#include "search/match_list.h"
#include "support/headless_run.h"
#include "support/key_names.h"
#include "support/listing_fixture.h"
#include "support/screen_colours.h"

namespace viewertest {

using platform::keyboard::Key;

// Attributes in colour: the roles the viewers use.
using testsupport::colours::Normal, testsupport::colours::Select, testsupport::colours::Title,
    testsupport::colours::Subdued, testsupport::colours::Accent, testsupport::colours::Prompt;

// The view box, rows 1 to 9, in code page 437.
inline const std::vector<std::string> ViewBoxRows{
    "\xDA" + std::string(31, '\xC4') + "\xC2" + std::string(13, '\xC4') + "\xC2" +
        std::string(32, '\xC4') + "\xBF",
    "\xB3" + std::string(31, ' ') + "\xB3  View Menu  \xB3" + std::string(32, ' ') + "\xB3",
    "\xB3" + std::string(31, ' ') + "\xC0" + std::string(13, '\xC4') + "\xD9" +
        std::string(32, ' ') + "\xB3",
    "\xB3 <S> View Short: 1 Line Of Information. Price,Address,Beds,Baths,Squar Feet   \xB3",
    "\xB3" + std::string(78, ' ') + "\xB3",
    "\xB3 <L> View Long : 2 Screens of information on each home. Toggle between the 2. \xB3",
    "\xB3" + std::string(78, ' ') + "\xB3",
    "\xB3 <Q>uit back to the main menu." + std::string(48, ' ') + "\xB3",
    "\xC0" + std::string(78, '\xC4') + "\xD9",
};

using testsupport::keys::Esc, testsupport::keys::Enter, testsupport::keys::Up,
    testsupport::keys::Down, testsupport::keys::Left, testsupport::keys::Right;

// Offsets and widths as the home file's layout gives them, each with its own letter; the bytes
// between fields hold '#'.
struct LetteredField {
    int offset;
    int width;
    char letter;
};
inline constexpr LetteredField LetteredFields[] = {
    {9, 3, 'A'},     // mapPage
    {12, 1, 'B'},    // mapColumn
    {13, 1, 'C'},    // mapRow
    {14, 7, 'D'},    // price
    {21, 6, 'E'},    // streetNumber
    {27, 2, 'F'},    // streetPrefix
    {29, 20, 'G'},   // streetName
    {49, 20, 'H'},   // city
    {69, 15, 'I'},   // gradeSchool
    {84, 15, 'J'},   // juniorHigh
    {99, 15, 'K'},   // highSchool
    {114, 4, 'L'},   // yearBuilt
    {125, 7, 'M'},   // styleOfHome
    {132, 2, 'N'},   // bedrooms
    {134, 1, 'O'},   // garageSize
    {135, 7, 'P'},   // garageDescription
    {142, 7, 'Q'},   // roofDescription
    {150, 5, 'R'},   // squareFeet
    {155, 7, 'S'},   // lotDescriptionA
    {162, 7, 'T'},   // lotDescriptionB
    {178, 7, 'U'},   // exteriorDescriptionA
    {185, 7, 'V'},   // exteriorDescriptionB
    {197, 7, 'W'},   // basementDescriptionA
    {204, 7, 'X'},   // basementDescriptionB
    {211, 7, 'Y'},   // numberOfAcres
    {231, 7, 'Z'},   // livingRoomDescription
    {238, 7, 'a'},   // masterBedDescription
    {245, 7, 'b'},   // kitchenDescription
    {259, 7, 'c'},   // diningRoomDescription
    {273, 7, 'd'},   // familyRoomDescription
    {315, 3, 'e'},   // baths
    {387, 72, 'f'},  // notes1
    {459, 72, 'g'},  // notes2
    {531, 72, 'h'},  // notes3
    {603, 72, 'i'},  // notes4
    {675, 7, 'j'},   // kitchenFeatures1
    {689, 7, 'k'},   // kitchenFeatures2
    {738, 7, 'l'},   // interiorFeatures1
    {745, 7, 'm'},   // interiorFeatures2
    {752, 7, 'n'},   // interiorFeatures3
    {801, 7, 'o'},   // exteriorFeatures1
    {815, 7, 'p'},   // exteriorFeatures2
    {864, 7, 'q'},   // heatingSystem
    {871, 7, 'r'},   // heatingSystemFuel
    {899, 8, 's'},   // propertyTaxes
    {935, 8, 't'},   // propertyZoning
    {943, 20, 'u'},  // lotSize
};

inline std::string Letters(char letter, int count) {
    return std::string(static_cast<std::size_t>(count), letter);
}

// The lettered home as a 1019-byte record image.
inline std::string LetteredHomeBytes() {
    std::string bytes(database::HomeRecordLength, '#');
    for (const LetteredField& field : LetteredFields) {
        bytes.replace(static_cast<std::size_t>(field.offset), static_cast<std::size_t>(field.width),
                      Letters(field.letter, field.width));
    }
    return bytes;
}

inline database::HomeRecord RecordFrom(const std::string& bytes) {
    database::HomeRecord record;
    std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
    return record;
}

inline database::HomeRecord LetteredHome() { return RecordFrom(LetteredHomeBytes()); }

// The lettered home's pages, lines 1 to 20 (entry 0 unused), with the street name shown.
inline std::array<std::string, 21> LetteredPage1() {
    return {
        "",
        "Page 1 of 2",
        " ",
        "NOTICE: This information NOT guaranteed accurate. Amounts,Numbers, & Sizes",
        "are APROXIMATE. Please check with an agent to verify.",
        "                                                               Thomas Bros Map",
        "Price      Address                       City                  Page Column Row",
        "$DDDDDDD EEEEEE FF GGGGGGGGGGGGGGGGGGGG  HHHHHHHHHHHHHHHHHHHH  AAA  B      C",
        " ",
        "Square Feet        - RRRRR          Lot Size            - uuuuuuuuuuuuuuuuuuuu",
        "Style Of Home      - MMMMMMM        # Of Acres          - YYYYYYY",
        "# Of Bedrooms      - NN             Lot Description (A) - SSSSSSS",
        "# Of Baths         - eee            Lot Description (B) - TTTTTTT",
        "Garage Size        - O              Property Zoning     - tttttttt",
        "Garage Description - PPPPPPP        Heating System      - qqqqqqq",
        "Year Built         - LLLL           Heating System Fuel - rrrrrrr",
        " ",
        "Notes: " + Letters('f', 72),
        "Notes: " + Letters('g', 72),
        "Notes: " + Letters('h', 72),
        "Notes: " + Letters('i', 72),
    };
}

inline std::array<std::string, 21> LetteredPage2() {
    return {
        "",
        "Page 2 of 2",
        " ",
        "Living Room Description  - ZZZZZZZ      Master Bed Description   - aaaaaaa",
        "Dining Room Description  - ccccccc      Family Room Description  - ddddddd",
        "Kitchen Description      - bbbbbbb      Roof Description         - QQQQQQQ",
        "Basement Description (A) - WWWWWWW      Basement Description (B) - XXXXXXX",
        "Exterior Description (A) - UUUUUUU      Exterior Description (B) - VVVVVVV",
        std::string(65, ' '),
        "Kitchen Features         - jjjjjjj      Exterior Features        - ooooooo",
        "                         - kkkkkkk                               - ppppppp",
        "Interior Features        - lllllll      Grade School             - IIIIIIIIIIIIIII",
        "                         - mmmmmmm      Junior High              - JJJJJJJJJJJJJJJ",
        "                         - nnnnnnn      High School              - KKKKKKKKKKKKKKK",
        "Property Taxes           - $ssssssss",
        "",
        "",
        "",
        "",
        "",
        "",
    };
}

// The program state a viewer runs in: colour screen, arrow wording, off-line, nobody calling.
inline void ResetViewerState() {
    output::State.printerSetting = frame::Settings{}.printer;
    frame::ConnectSubsystems();
    screen::State.currentRunMode = screen::RunMode::Offline;
    door::State.caller = door::DoorInfo{};
    screen::State.monitorKind = screen::Monitor::Color;
    screen::State.activeCommandSet = screen::CommandSet::ArrowSet;
    screen::State.screenName = screen::NamedScreen::Off;
    search::State.matchList.fill(0);
    search::State.matchCounts.fill(0);
    platform::ResetVideo();
}

// Homes as record images in TEST.HMS (record 1 the header, then one record per home), with an
// index file beside it; both opened. The match list holds `matches` (record numbers).
class MatchedDatabase {
  public:
    MatchedDatabase(const std::vector<std::string>& homes, const std::vector<int>& matches) {
        std::string file(database::HomeRecordLength, ' ');
        for (const std::string& home : homes) file += home;
        testsupport::WriteBytes(directory_ / "TEST.HMS", file);
        testsupport::WriteBytes(
            directory_ / "TEST.DAT",
            std::string(database::IndexRecordLength * (homes.size() + 1), '\0'));
        EXPECT_TRUE(database::OpenListingFiles("TEST.HMS"));
        SetMatches(matches);
    }
    ~MatchedDatabase() { database::CloseListingFiles(); }
    MatchedDatabase(const MatchedDatabase&) = delete;
    MatchedDatabase& operator=(const MatchedDatabase&) = delete;

    static void SetMatches(const std::vector<int>& matches) {
        search::State.matchList.fill(0);
        for (std::size_t i = 0; i < matches.size(); ++i) {
            search::State.matchList[i + 1] = static_cast<std::int16_t>(matches[i]);
        }
        search::State.matchCounts[search::AllItemsEntry] =
            static_cast<std::int16_t>(matches.size());
    }

    const testsupport::ScratchDirectory& Directory() const { return directory_; }

  private:
    testsupport::ScratchDirectory directory_;
};

// Record numbers 2 .. count + 1: every home of the file matched, in file order.
inline std::vector<int> AllRecords(int count) {
    std::vector<int> records;
    for (int i = 0; i < count; ++i) records.push_back(i + 2);
    return records;
}

struct ScreenRun {
    // The screen at each key wait (the wait for key k sees entry k).
    std::vector<platform::ScreenSnapshot> atKeyWaits;
    platform::ScreenSnapshot final;
    // The script ran out before the screen returned (the program would have ended).
    bool ranOut = false;
};

inline platform::TimeOfDay TenThirty() { return platform::TimeOfDay{10, 30, 0}; }

// Runs `screenFunction` on the headless console with the keys; the clock is switched off after.
inline ScreenRun RunScreen(const std::function<void()>& screenFunction,
                           const std::vector<Key>& keys) {
    ScreenRun run;
    platform::SetTimeOfDaySource(TenThirty);
    platform::console::OpenHeadlessConsole(
        {keys.begin(), keys.end()}, [&run] { run.atKeyWaits.push_back(platform::TakeSnapshot()); });
    try {
        screenFunction();
    } catch (const platform::ProgramEnd&) {
        run.ranOut = true;
    }
    run.final = platform::TakeSnapshot();
    platform::console::CloseConsole();
    screen::PlaceClock(screen::NamedScreen::Off);
    platform::SetTimeOfDaySource(nullptr);
    return run;
}

using testsupport::Attribute;
using testsupport::Row;
using testsupport::RunHasAttribute;
using testsupport::Text;

// Row text up to the last non-blank character.
inline std::string Trimmed(const platform::ScreenSnapshot& screen, int row) {
    std::string text = Row(screen, row);
    const auto end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

inline bool RowBlank(const platform::ScreenSnapshot& screen, int row) {
    return Trimmed(screen, row).empty();
}

}  // namespace viewertest
