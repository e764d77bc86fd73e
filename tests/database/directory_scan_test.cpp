// The directory scan: statuses, the entry's fixed layout, name order, and what is left out.
#include "database/directory_scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "support/listing_fixture.h"

namespace {

using namespace std::string_view_literals;

void Touch(const std::string& name, int year, int month, int day, int hour, int minute) {
    std::ofstream(name) << "x";
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    const utimbuf times{when, when};
    ASSERT_EQ(::utime(name.c_str(), &times), 0);
}

TEST(DirectoryScan, RefusesAPatternWithoutItsTerminatingZero) {
    database::DirectoryEntry entry{};
    entry.fill('#');
    EXPECT_EQ(database::FindFirstEntry(entry, "*.HMS"sv, 0), database::ScanBadPattern);
    EXPECT_EQ(database::FindFirstEntry(entry, ""sv, 0), database::ScanBadPattern);
    EXPECT_EQ(entry[0], '#');
}

TEST(DirectoryScan, NoMatchLeavesTheEntryUntouched) {
    testsupport::ScratchDirectory directory;
    Touch("README.TXT", 2001, 1, 1, 0, 0);
    database::DirectoryEntry entry{};
    entry.fill('#');
    EXPECT_EQ(database::FindFirstEntry(entry, "*.HMS\0"sv, 0), database::ScanFileNotFound);
    EXPECT_EQ(entry[0], '#');
    EXPECT_EQ(entry[40], '#');
}

TEST(DirectoryScan, FormatsNameDateAndTimeAsTextAndNumbers) {
    testsupport::ScratchDirectory directory;
    Touch("ABCDEFGH.HMS", 1991, 3, 5, 9, 7);
    Touch("ABC.HMS", 2000, 12, 31, 23, 59);
    database::DirectoryEntry entry{};
    ASSERT_EQ(database::FindFirstEntry(entry, "*.HMS\0"sv, 0), database::ScanFound);
    EXPECT_EQ(database::EntryName(entry), "ABC.HMS     ");
    EXPECT_EQ(database::EntryDate(entry), "12/31/00");
    EXPECT_EQ(database::EntryTime(entry), "23:59");
    EXPECT_EQ(database::EntryNumber(entry, database::EntryYearOffset), 100);
    ASSERT_EQ(database::FindNextEntry(entry), database::ScanFound);
    EXPECT_EQ(database::EntryName(entry), "ABCDEFGH.HMS");
    EXPECT_EQ(database::EntryDate(entry), "03/05/91");
    EXPECT_EQ(database::EntryTime(entry), "09:07");
    EXPECT_EQ(database::EntryNumber(entry, database::EntryMonthOffset), 3);
    EXPECT_EQ(database::EntryNumber(entry, database::EntryDayOffset), 5);
    EXPECT_EQ(database::EntryNumber(entry, database::EntryYearOffset), 91);
    EXPECT_EQ(database::EntryNumber(entry, database::EntryHourOffset), 9);
    EXPECT_EQ(database::EntryNumber(entry, database::EntryMinuteOffset), 7);
    EXPECT_EQ(database::EntrySize(entry), 1u);
    const database::DirectoryEntry last = entry;
    EXPECT_EQ(database::FindNextEntry(entry), database::ScanNoMoreFiles);
    EXPECT_EQ(entry, last);
}

TEST(DirectoryScan, MatchesWithoutCaseAndSkipsDirectoriesHiddenAndLongNames) {
    testsupport::ScratchDirectory directory;
    Touch("lower.hms", 2020, 6, 1, 12, 0);
    Touch("Mixed.Hms", 2020, 6, 1, 12, 0);
    Touch(".hidden.hms", 2020, 6, 1, 12, 0);
    Touch("NINECHARS.HMS", 2020, 6, 1, 12, 0);
    Touch("OTHER.DAT", 2020, 6, 1, 12, 0);
    std::filesystem::create_directory("FOLDER.HMS");
    database::DirectoryEntry entry{};
    std::vector<std::string> found;
    for (auto status = database::FindFirstEntry(entry, "*.HMS\0"sv, 0);
         status == database::ScanFound; status = database::FindNextEntry(entry)) {
        found.emplace_back(database::EntryName(entry));
    }
    EXPECT_EQ(found, (std::vector<std::string>{"Mixed.Hms   ", "lower.hms   "}));
}

}  // namespace
