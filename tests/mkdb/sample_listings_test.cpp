// Tests of the sample databases: the same bytes on every run, and homes whose index codes and
// texts agree with the choice tables and with each other.
#include "mkdb/sample_listings.h"

#include <gtest/gtest.h>

#include <charconv>
#include <set>

#include "criteria/choice_tables.h"
#include "support/listing_fixture.h"

namespace mkdb {
namespace {

using database::HomeField;

// Text without a leading number, also empty text, gives -1, because from_chars writes value only
// on success. Characters after the digits are ignored, so "12x" reads as 12, but a leading blank
// is not skipped and " 12" gives -1.
int NumberOf(std::string_view text) {
    int value = -1;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Fails the same way as NumberOf, with -1 for text that does not start with a number.
double RealOf(std::string_view text) {
    double value = -1;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// A database of every area, big enough to meet every kind of lot.
constexpr SampleDatabase AllAreas{"ALLAREAS",   3000,  "Test",
                                  "Every area", 12345, SampleDatabases[2].areas};

TEST(SampleListingsTest, TwoRunsWriteIdenticalFiles) {
    // The two runs need separate directories: in one directory the second run would write the same
    // file names and each file would be compared with itself.
    testsupport::ScratchDirectory first;
    testsupport::ScratchDirectory second;
    // The largest database is made by the same code and is left out to keep the test quick.
    const std::array databases{SampleDatabases[0], SampleDatabases[1]};
    for (const SampleDatabase& database : databases) {
        ASSERT_TRUE(WriteSampleDatabase(first.Path().string(), database));
        ASSERT_TRUE(WriteSampleDatabase(second.Path().string(), database));
        for (const char* extension : {".HMS", ".DAT"}) {
            const std::string name = std::string(database.name) + extension;
            EXPECT_EQ(testsupport::FileHash(first / name), testsupport::FileHash(second / name))
                << name;
        }
        // The homes file is one record longer than the number of homes, so 100 homes would take
        // 101 records of HomeRecordLength bytes.
        EXPECT_EQ(std::filesystem::file_size(first / (std::string(database.name) + ".HMS")),
                  static_cast<std::uintmax_t>(database.homes + 1) * database::HomeRecordLength);
    }
}

TEST(SampleListingsTest, DatabasesFitTheMenuAndTheRecordNumbers) {
    std::set<std::string_view> names;
    for (const SampleDatabase& database : SampleDatabases) {
        // insert reports false for a name already in the set. The name is also the stem of the
        // .HMS and .DAT files, so two databases of one name would write the same files.
        EXPECT_TRUE(names.insert(database.name).second) << database.name;
        EXPECT_LE(database.name.size(), 8u);
        EXPECT_LE(database.description.size(), 47u) << database.name;
        EXPECT_LE(database.requesterName.size(), 20u) << database.name;
        // Strictly less, so that the homes + 1 records of the file still number no more than
        // HighestRecordNumber.
        EXPECT_LT(database.homes, database::HighestRecordNumber) << database.name;
    }
}

// The text of a home's list field and the code its index record holds name the same entry.
void ExpectCodeMatchesText(const criteria::ChoiceTable& table, int code, std::string_view text) {
    // A failed ASSERT leaves only this helper, before Label is asked for a code the table does not
    // hold. The caller carries on, and the HasFailure check in the test ends the run.
    ASSERT_TRUE(table.IsStoredCode(code)) << table.name << " code " << code;
    // Labels are counted from 1 and codes from 0, so code 3 is compared with Label(4). Code 0
    // stands for an empty text, whatever the table calls its first entry.
    EXPECT_EQ(code == 0 ? std::string_view() : table.Label(code + 1), text) << table.name;
}

void ExpectHomeConsistent(const ListingHome& home, const SampleDatabase& database) {
    const database::IndexRecord& index = home.index;
    for (int i = 0; i < database::HomeFieldCount; ++i) {
        EXPECT_TRUE(FitsField(static_cast<HomeField>(i), home.fields[i]))
            << database::HomeFieldLayouts[i].name << ": " << home.fields[i];
    }
    ASSERT_TRUE(criteria::AreaChoices.IsStoredCode(index.area));
    const std::string_view area = criteria::AreaChoices.Label(index.area + 1);
    EXPECT_NE(database.areas.find(area), std::string_view::npos) << area;

    // An unreadable price text gives -1. It could only equal an index price of -1, which the range
    // check below then rejects.
    EXPECT_EQ(NumberOf(home[HomeField::price]), index.price);
    EXPECT_GE(index.price, 50000);
    EXPECT_LE(index.price, 1500000);
    EXPECT_EQ(NumberOf(home[HomeField::squareFeet]), index.squareFeet);
    EXPECT_GE(index.squareFeet, 600);
    EXPECT_LE(index.squareFeet, 6000);
    EXPECT_EQ(NumberOf(home[HomeField::bedrooms]), index.bedrooms);
    EXPECT_TRUE(index.bedrooms >= 1 && index.bedrooms <= 6) << index.bedrooms;
    EXPECT_EQ(NumberOf(home[HomeField::garageSize]), index.garageSize);
    EXPECT_TRUE(criteria::GarageChoices.IsStoredCode(index.garageSize)) << index.garageSize;
    EXPECT_EQ(BathsIndexValue(RealOf(home[HomeField::baths])), index.baths);
    EXPECT_GE(index.baths, 1.0f);

    EXPECT_TRUE(criteria::LotSizeChoices.IsStoredCode(index.lotSize) && index.lotSize > 0);
    ExpectCodeMatchesText(criteria::LotDescriptionChoices, index.lotDescriptionA,
                          home[HomeField::lotDescriptionA]);
    ExpectCodeMatchesText(criteria::LotDescriptionChoices, index.lotDescriptionB,
                          home[HomeField::lotDescriptionB]);
    // The second description may be left out, as code 0, but may not repeat the first: codes 3 and
    // 3 fail, while 3 and 0 pass.
    EXPECT_TRUE(index.lotDescriptionB == 0 || index.lotDescriptionB != index.lotDescriptionA);
    ExpectCodeMatchesText(criteria::HeatChoices, index.heatType,
                          home[HomeField::heatingSystemFuel]);
    EXPECT_NE(index.heatType, 0);
    for (int code : {index.financing1, index.financing2, index.financing3, index.financing4}) {
        EXPECT_TRUE(criteria::FinancingChoices.IsStoredCode(code)) << code;
    }
    EXPECT_NE(index.financing1, 0);
}

TEST(SampleListingsTest, EveryHomeAgreesWithTheChoiceTables) {
    // AllAreas borrows the area list of SampleDatabases[2], so the areas of the third database are
    // covered without making all its homes.
    for (const SampleDatabase& database : {SampleDatabases[0], SampleDatabases[1], AllAreas}) {
        const std::vector<ListingHome> homes = MakeSampleHomes(database);
        ASSERT_EQ(homes.size(), static_cast<std::size_t>(database.homes));
        for (const ListingHome& home : homes) {
            ExpectHomeConsistent(home, database);
            ASSERT_FALSE(HasFailure()) << "in " << database.name;  // one bad home tells enough
        }
    }
}

TEST(SampleListingsTest, LotSizeClassFollowsTheAcres) {
    // Classes 1 to 4 are lots of up to an acre, 5 and up of more; 9 is more than 20 acres.
    std::set<int> classesSeen;
    for (const ListingHome& home : MakeSampleHomes(AllAreas)) {
        const double acres = RealOf(home[HomeField::numberOfAcres]);
        const int lotClass = home.index.lotSize;
        classesSeen.insert(lotClass);
        // Comparing two truth values checks both directions: a lot of exactly 1.0 acre must have a
        // class below 5, and one of 1.01 acres a class of 5 or more.
        EXPECT_EQ(acres > 1.0, lotClass >= 5) << home[HomeField::lotSize];
        EXPECT_EQ(acres > 20.0, lotClass == 9) << home[HomeField::lotSize];
        ASSERT_FALSE(HasFailure());
    }
    // Each of the nine classes has to turn up, otherwise the checks above could pass without
    // having met a lot of some class.
    EXPECT_EQ(classesSeen.size(), 9u);
}

}  // namespace
}  // namespace mkdb
