// Fixtures of the search tests: index databases opened as the current database, search items
// set directly, keys typed ahead or given at each key wait through a pipe, and a count of what
// meets the items worked out here independently of the search.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "criteria/main_menu.h"
#include "criteria/search_criteria.h"
#include "database/catalog.h"
#include "database/listing_files.h"
#include "mkdb/listing_writer.h"
#include "platform/system/files.h"
#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/video.h"
#include "screen/clock.h"
#include "screen/screen.h"
#include "search/match_list.h"
#include "support/headless_run.h"
#include "support/listing_fixture.h"

namespace searchtest {

using database::IndexRecord;

// Index files: record 1 zero bytes, then one record per home; `tail` is appended (a record cut
// short). The home file holds only its header: the scan never reads it.
inline void WriteIndexDatabase(const std::string& name, const std::vector<IndexRecord>& homes,
                               const std::string& tail = "") {
    testsupport::WriteHomeFile(".", name + ".HMS", {});
    std::string bytes(database::IndexRecordLength, '\0');
    bytes.reserve(bytes.size() * (homes.size() + 1) + tail.size());
    for (const IndexRecord& home : homes) bytes += mkdb::PackIndex(home);
    bytes += tail;
    testsupport::WriteBytes(name + ".DAT", bytes);
}

// Opens the database as the database menu does: catalogue entry 1, highlighted, both files open.
inline void OpenAsCurrent(const std::string& name) {
    database::State.databaseCatalog = database::Catalog{};
    database::CatalogEntry& entry = database::State.databaseCatalog.entries[1];
    entry.FileName = name + ".HMS";
    entry.FileName.resize(12, ' ');
    database::State.databaseCatalog.count = 1;
    database::State.currentDatabase = 1;
    ASSERT_TRUE(database::OpenListingFiles(entry.FileName));
}

// Homes with every index field spread over its range, the same on every run.
inline std::vector<IndexRecord> VariedHomes(int count) {
    std::vector<IndexRecord> homes(static_cast<std::size_t>(count));
    std::uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int16_t>((seed >> 16) % static_cast<std::uint32_t>(range));
    };
    for (IndexRecord& home : homes) {
        home.price = 5000 * (1 + next(200));
        home.area = static_cast<std::int16_t>(1 + next(17));
        home.bedrooms = static_cast<std::int16_t>(1 + next(6));
        home.baths = static_cast<float>(1 + next(6)) + (next(2) ? 0.5f : 0.0f);
        home.squareFeet = static_cast<std::int16_t>(100 * (5 + next(40)));
        home.garageSize = next(5);
        home.lotSize = static_cast<std::int16_t>(1 + next(9));
        home.lotDescriptionA = static_cast<std::int16_t>(1 + next(15));
        home.lotDescriptionB = static_cast<std::int16_t>(1 + next(15));
        home.heatType = static_cast<std::int16_t>(1 + next(8));
    }
    return homes;
}

// The search items, set as the editors leave them (only what the scan reads).

// Sets an active flag to "Y" (assigned as a character: assigning the literal trips a false
// -Wrestrict warning of GCC 12 once inlined).
inline void Activate(int slot) { criteria::State.criteria.ActiveFlags[slot] = true; }

inline void SetPriceRange(std::int32_t low, std::int32_t high) {
    criteria::SearchCriteria& c = criteria::State.criteria;
    c.PriceMin = low;
    c.PriceMax = high;
    Activate(criteria::PriceLowSlot);
    Activate(criteria::PriceHighSlot);
}

inline void SetSquareFeetRange(std::int16_t low, std::int16_t high) {
    criteria::SearchCriteria& c = criteria::State.criteria;
    c.SquareFeetMin = low;
    c.SquareFeetMax = high;
    Activate(criteria::SquareFeetLowSlot);
    Activate(criteria::SquareFeetHighSlot);
}

inline void SetChoice(criteria::CriteriaSlot slot, std::int16_t criteria::SearchCriteria::*choice,
                      std::int16_t entry) {
    criteria::State.criteria.*choice = entry;
    Activate(slot);
}

// What a search of `homes` (records 2 on) must find: each item's count and the records meeting
// every active item, worked out item by item.
struct ExpectedResult {
    std::array<int, search::MatchCountSlots + 1> counts{};
    std::vector<int> matchingAll;
};

inline ExpectedResult CountIndependently(const std::vector<IndexRecord>& homes,
                                         const criteria::SearchCriteria& c) {
    ExpectedResult result;
    for (std::size_t i = 0; i < homes.size(); ++i) {
        const IndexRecord& h = homes[i];
        bool all = true;
        auto item = [&](int slot, bool meets) {
            if (!c.ActiveFlags[slot]) return;
            if (meets) {
                ++result.counts[slot];
            } else {
                all = false;
            }
        };
        item(1, c.PriceMin <= h.price && h.price <= c.PriceMax);
        item(3, h.area == c.AreaChoice - 1);
        item(4, h.bedrooms >= c.BedroomsChoice - 1);
        item(5, h.baths >= static_cast<float>(c.BathsChoice - 1));
        item(6, c.SquareFeetMin <= h.squareFeet && h.squareFeet <= c.SquareFeetMax);
        item(8, h.garageSize >= c.GarageChoice - 1);
        item(9, h.lotSize == c.LotSizeChoice - 1);
        item(10, h.lotDescriptionA == c.LotDescriptionAChoice - 1);
        item(11, h.lotDescriptionB == c.LotDescriptionBChoice - 1);
        item(12, h.heatType == c.HeatChoice - 1);
        if (all) result.matchingAll.push_back(static_cast<int>(i) + 2);
    }
    result.counts[search::AllItemsEntry] = static_cast<int>(result.matchingAll.size());
    return result;
}

// Record numbers of the match list, positions 1 to MatchListLength.
inline std::vector<int> MatchListEntries() {
    std::vector<int> entries;
    for (int i = 1; i <= search::MatchListLength(); ++i)
        entries.push_back(search::State.matchList[i]);
    return entries;
}

// The keyboard as a pipe: keys typed ahead are there before the search starts; each key wait
// takes a snapshot of the screen and then gets the next key of `answers`. A wait with no answer
// left finds the line gone (a hang-up).
class PipeKeyboard {
  public:
    PipeKeyboard() {
        EXPECT_EQ(::pipe2(fds_, O_CLOEXEC), 0);
        platform::console::OpenHeadlessConsole({});
        platform::keyboard::AttachInput(fds_[0], platform::telnet::LineProtocol::Plain,
                                        [this] { OnKeyWait(); });
    }
    ~PipeKeyboard() {
        platform::keyboard::AttachScript({});
        ::close(fds_[0]);
        CloseWriteEnd();
    }
    PipeKeyboard(const PipeKeyboard&) = delete;
    PipeKeyboard& operator=(const PipeKeyboard&) = delete;

    void TypeAhead(const std::string& bytes) { Send(bytes); }
    void AnswerWaitsWith(std::deque<std::string> answers) { answers_ = std::move(answers); }
    // True when every key sent has been used up.
    bool AllKeysUsed() {
        return platform::keyboard::PollKey().status == platform::keyboard::KeyStatus::Nothing;
    }

    std::vector<platform::ScreenSnapshot> atWaits;

  private:
    void OnKeyWait() {
        atWaits.push_back(platform::TakeSnapshot());
        if (answers_.empty()) {
            CloseWriteEnd();
            return;
        }
        Send(answers_.front());
        answers_.pop_front();
    }
    void Send(const std::string& bytes) {
        ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void CloseWriteEnd() {
        if (fds_[1] >= 0) ::close(fds_[1]);
        fds_[1] = -1;
    }

    int fds_[2] = {-1, -1};
    std::deque<std::string> answers_;
};

// A test of the search: a scratch directory as the current directory, the main screen drawn in
// colour with every item cleared and item 1 current, the last result empty.
class SearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        screen::State.monitorKind = screen::Monitor::Color;
        screen::PlaceClock(screen::NamedScreen::Off);
        platform::ResetVideo();
        criteria::ResetCriteria();
        criteria::State.currentMainItem = 1;
        search::State.matchCounts.fill(0);
        search::State.matchList.fill(0);
        criteria::RedrawMainScreen();
    }
    void TearDown() override {
        database::CloseListingFiles();
        platform::files::CloseAllFiles();
    }

    // Writes and opens database HOMES holding `homes`.
    void UseHomes(const std::vector<IndexRecord>& homes, const std::string& tail = "") {
        WriteIndexDatabase("HOMES", homes, tail);
        OpenAsCurrent("HOMES");
    }

    testsupport::ScratchDirectory directory;
};

}  // namespace searchtest
