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

// The temporary stream closes at the end of its statement, before utime runs, so the write cannot
// replace the set time afterwards. Names are relative to the working directory. A failed ASSERT_EQ
// returns from Touch alone, and the calling test runs on.
void Touch(const std::string& name, int year, int month, int day, int hour, int minute) {
    std::ofstream(name) << "x";
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so March 1991 goes in as 91 and 2.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    // A negative value lets mktime work out daylight saving for the date. With 0, noon on 1 June
    // could come back as 13:00 in a zone that keeps summer time.
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    const utimbuf times{when, when};
    ASSERT_EQ(::utime(name.c_str(), &times), 0);
}

TEST(DirectoryScan, RefusesAPatternWithoutItsTerminatingZero) {
    database::DirectoryEntry entry{};
    entry.fill('#');
    // The sv view is five characters long and ends before the literal's own zero, so the refusal
    // has to go by the view's length.
    EXPECT_EQ(database::FindFirstEntry(entry, "*.HMS"sv, 0), database::ScanBadPattern);
    EXPECT_EQ(database::FindFirstEntry(entry, ""sv, 0), database::ScanBadPattern);
    EXPECT_EQ(entry[0], '#');
}

TEST(DirectoryScan, NoMatchLeavesTheEntryUntouched) {
    testsupport::ScratchDirectory directory;
    Touch("README.TXT", 2001, 1, 1, 0, 0);
    database::DirectoryEntry entry{};
    entry.fill('#');
    // Here the written \0 counts as the view's sixth character, which makes the pattern acceptable
    // and leaves the missing match as the cause of the status.
    EXPECT_EQ(database::FindFirstEntry(entry, "*.HMS\0"sv, 0), database::ScanFileNotFound);
    EXPECT_EQ(entry[0], '#');
    EXPECT_EQ(entry[40], '#');
}

TEST(DirectoryScan, FormatsNameDateAndTimeAsTextAndNumbers) {
    testsupport::ScratchDirectory directory;
    // The later name is created first and carries the older date, so finding ABC.HMS first shows
    // name order: at the fourth character '.' sorts before 'D'.
    Touch("ABCDEFGH.HMS", 1991, 3, 5, 9, 7);
    Touch("ABC.HMS", 2000, 12, 31, 23, 59);
    database::DirectoryEntry entry{};
    ASSERT_EQ(database::FindFirstEntry(entry, "*.HMS\0"sv, 0), database::ScanFound);
    // The name field is twelve columns wide: seven characters and five blanks here, and no padding
    // for ABCDEFGH.HMS.
    EXPECT_EQ(database::EntryName(entry), "ABC.HMS     ");
    EXPECT_EQ(database::EntryDate(entry), "12/31/00");
    EXPECT_EQ(database::EntryTime(entry), "23:59");
    // The number counts years from 1900, so 2000 gives 100, while the text keeps the last two
    // digits, 00.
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
    // A copy of the whole entry lets the next check show that reaching the end of the scan changes
    // no byte of the last match.
    const database::DirectoryEntry last = entry;
    EXPECT_EQ(database::FindNextEntry(entry), database::ScanNoMoreFiles);
    EXPECT_EQ(entry, last);
}

TEST(DirectoryScan, MatchesWithoutCaseAndSkipsDirectoriesAndHiddenFiles) {
    testsupport::ScratchDirectory directory;
    Touch("lower.hms", 2020, 6, 1, 12, 0);
    Touch("Mixed.Hms", 2020, 6, 1, 12, 0);
    Touch(".hidden.hms", 2020, 6, 1, 12, 0);
    Touch("NINECHARS.HMS", 2020, 6, 1, 12, 0);
    Touch("OTHER.DAT", 2020, 6, 1, 12, 0);
    // The name fits the pattern, so being a directory is what keeps it out of the result.
    std::filesystem::create_directory("FOLDER.HMS");
    database::DirectoryEntry entry{};
    std::vector<std::string> found;
    for (auto status = database::FindFirstEntry(entry, "*.HMS\0"sv, 0);
         status == database::ScanFound; status = database::FindNextEntry(entry)) {
        // The text is copied into a string of its own because the same entry is filled again by
        // the next FindNextEntry.
        found.emplace_back(database::EntryName(entry));
    }
    // The order is by byte value, so capitals come before small letters: M, N, l. Names that fit
    // keep their case; NINECHARS has nine letters before the dot and is cut to six plus ~1.
    EXPECT_EQ(found, (std::vector<std::string>{"Mixed.Hms   ", "NINECH~1.HMS", "lower.hms   "}));
}

// Any status other than ScanFound ends the loop, so an empty result does not tell a missing match
// from a refused pattern.
std::vector<std::string> ShownNames() {
    database::DirectoryEntry entry{};
    std::vector<std::string> shown;
    for (auto status = database::FindFirstEntry(entry, "*.HMS\0"sv, 0);
         status == database::ScanFound; status = database::FindNextEntry(entry)) {
        shown.emplace_back(database::EntryName(entry));
    }
    return shown;
}

// The shown names follow the order of the names on disk, not their own: PORTLAND2024 sorts before
// PORTLA~1 because 'N' comes before '~', so ~2 and ~3 precede ~1.
struct ShownNameCase {
    const char* what;
    std::vector<std::string> files;  // made in the directory
    std::vector<std::string> shown;  // the entries' name fields, in scan order
};

// The names are the file names' bytes; code page 437 bytes are written out (\x90 is É, \x82 é).
const ShownNameCase ShownNameCases[] = {
    {"a long name alone", {"PORTLAND2024.HMS"}, {"PORTLA~1.HMS"}},
    {"long names numbered in name order, a real short name skipped",
     {"PORTLAND2025.HMS", "PORTLAND2024.HMS", "PORTLA~1.HMS"},
     {"PORTLA~2.HMS", "PORTLA~3.HMS", "PORTLA~1.HMS"}},
    {"the tenth gives up a letter for the number",
     {"REGIONAL01.HMS", "REGIONAL02.HMS", "REGIONAL03.HMS", "REGIONAL04.HMS", "REGIONAL05.HMS",
      "REGIONAL06.HMS", "REGIONAL07.HMS", "REGIONAL08.HMS", "REGIONAL09.HMS", "REGIONAL10.HMS"},
     {"REGION~1.HMS", "REGION~2.HMS", "REGION~3.HMS", "REGION~4.HMS", "REGION~5.HMS",
      "REGION~6.HMS", "REGION~7.HMS", "REGION~8.HMS", "REGION~9.HMS", "REGIO~10.HMS"}},
    {"lower case, blanks and dots", {"east side.v2.hms"}, {"EASTSI~1.HMS"}},
    {"UTF-8 shown in code page 437", {"CAF\xC3\x89.HMS"}, {"CAF\x90.HMS    "}},
    {"UTF-8 too long in code page 437",
     {"caf\xC3\xA9 au lait.hms"},
     {"CAF\x82"
      "AU~1.HMS"}},
    {"characters code page 437 lacks", {"\xE6\x9D\xB1\xE4\xBA\xAC.HMS"}, {"__~1.HMS    "}},
    {"twelve UTF-8 characters fit", {"\xC3\x89T\xC3\x89-2024.HMS"}, {"\x90T\x90-2024.HMS"}},
    {"bytes that are not UTF-8 stay as they are", {"CAF\x90.HMS"}, {"CAF\x90.HMS    "}},
};

TEST(DirectoryScan, NamesThatDoNotFitOrAreUtf8AreShownAsDosWouldShowThem) {
    for (const ShownNameCase& c : ShownNameCases) {
        // Each case needs a fresh directory, since files left from an earlier one would join the
        // scan and could take its ~1 numbers.
        testsupport::ScratchDirectory directory;
        for (const std::string& name : c.files) Touch(name, 2024, 1, 2, 3, 4);
        EXPECT_EQ(ShownNames(), c.shown) << c.what;
    }
}

TEST(DirectoryScan, AShownNameLeadsToTheFilesOwnNameForBothFilesOfThePair) {
    testsupport::ScratchDirectory directory;
    Touch("PORTLAND2024.HMS", 2024, 1, 2, 3, 4);
    Touch("CAF\xC3\x89.HMS", 2024, 1, 2, 3, 4);
    Touch("SHORT.HMS", 2024, 1, 2, 3, 4);
    // This pins the shown names that the table below starts from.
    ASSERT_EQ(ShownNames(),
              (std::vector<std::string>{"CAF\x90.HMS    ", "PORTLA~1.HMS", "SHORT.HMS   "}));
    const std::pair<const char*, const char*> names[] = {
        {"PORTLA~1.HMS", "PORTLAND2024.HMS"}, {"PORTLA~1.DAT", "PORTLAND2024.DAT"},
        {"portla~1.dat", "PORTLAND2024.dat"}, {"CAF\x90.HMS    ", "CAF\xC3\x89.HMS"},
        {"CAF\x90.DAT", "CAF\xC3\x89.DAT"},   {"SHORT.DAT   ", "SHORT.DAT"},
        {"PORTLA~2.DAT", "PORTLA~2.DAT"},
    };
    // Just .HMS files exist, so a .DAT name is resolved through the stem of its .HMS partner, and
    // the extension keeps the case it was asked with. PORTLA~2 belongs to no file and comes back
    // unchanged; SHORT.DAT loses its trailing blanks.
    for (const auto& [shown, disk] : names) EXPECT_EQ(database::NameOnDisk(shown), disk) << shown;
}

}  // namespace
