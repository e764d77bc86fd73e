// Tests of the listing-file writer: where the header and home fields land, the baths value of
// the index, and files that appear whole or not at all.
#include "mkdb/listing_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/home_record_fields.h"
#include "support/listing_fixture.h"

namespace mkdb {
namespace {

using database::HomeField;
using database::HomeRecordLength;

// The header asks for 2000 homes while 7 were written, so the test also shows that a count given
// in the header wins over the second argument. The count stands right in five bytes, and the two
// texts stand left with blanks after them: 11 letters and 61 blanks make the 72 of the
// description.
TEST(ListingWriterTest, HeaderHoldsItsThreeFieldsAndBlanksElsewhere) {
    const ListingHeader header{"Metro Home Finders", "Metro homes", 2000};
    std::string record = PackHeader(header, 7);
    ASSERT_EQ(record.size(), static_cast<std::size_t>(HomeRecordLength));
    EXPECT_EQ(record.substr(49, 20), "Metro Home Finders  ");
    EXPECT_EQ(record.substr(150, 5), " 2000");
    EXPECT_EQ(record.substr(387, 72), "Metro homes" + std::string(61, ' '));

    // Each checked range is overwritten with blanks of the same length, which keeps the later
    // offsets valid. What is left must then be blank throughout, so a stray byte outside the three
    // fields fails the last comparison.
    record.replace(49, 20, 20, ' ');
    record.replace(150, 5, 5, ' ');
    record.replace(387, 72, 72, ' ');
    EXPECT_EQ(record, std::string(HomeRecordLength, ' '));
}

// A default header carries no count of its own, so PackHeader falls back on the number of homes
// passed beside it: 17 becomes three blanks and two digits.
TEST(ListingWriterTest, HomesCountDefaultsToTheHomesWritten) {
    EXPECT_EQ(PackHeader(ListingHeader{}, 17).substr(150, 5), "   17");
}

TEST(ListingWriterTest, BytesOutsideTheShownFieldsAreBlanks) {
    ListingHome home;
    for (std::string& field : home.fields) field = std::string(80, '#');  // overlong: cut to fit
    std::string record = PackHome(home);
    ASSERT_EQ(record.size(), static_cast<std::size_t>(HomeRecordLength));
    for (const testsupport::HomeRecordField& layout : testsupport::HomeRecordFields) {
        EXPECT_EQ(record.substr(layout.offset, layout.width), std::string(layout.width, '#'))
            << layout.name;
        // Blanking a field once it is checked also catches overlaps in the layout table: a later
        // entry covering the same bytes would find blanks where it expects its own marks.
        record.replace(layout.offset, layout.width, layout.width, ' ');
    }
    EXPECT_EQ(record, std::string(HomeRecordLength, ' '));
}

// The price field is 7 wide, so the five digits of 95000 get two blanks in front. The 10 letters
// of the street name are followed by 10 blanks to fill 20.
TEST(ListingWriterTest, NumbersStandRightTextsLeft) {
    ListingHome home;
    home[HomeField::price] = "95000";
    home[HomeField::streetName] = "Alberta St";
    const std::string record = PackHome(home);
    EXPECT_EQ(record.substr(14, 7), "  95000");
    EXPECT_EQ(record.substr(29, 20), "Alberta St          ");
}

// A value between two classes takes the lower one, so 1.75 counts as 1.5 and gives 2. Half steps
// stop mattering after 2.5: 3.5 shares 5 with 3.0, and 4.5 shares 6 with 4.0.
TEST(ListingWriterTest, BathsIndexValueIsTheClassOrdinal) {
    const struct {
        double baths;
        float value;
    } cases[] = {
        {0.5, 0}, {1.0, 1}, {1.5, 2}, {1.75, 2}, {2.0, 3},
        {2.5, 4}, {3.0, 5}, {3.5, 5}, {4.0, 6},  {4.5, 6},
    };
    for (const auto& c : cases) EXPECT_EQ(BathsIndexValue(c.baths), c.value) << c.baths;
}

TEST(ListingWriterTest, IndexFileStartsWithAZeroRecordThenOnePerHome) {
    const auto homes = testsupport::MakeHomes(2);
    const std::string contents = IndexFileContents(homes);
    ASSERT_EQ(contents.size(), 3u * database::IndexRecordLength);
    EXPECT_EQ(contents.substr(0, 32), std::string(32, '\0'));
    // Records are 32 bytes long, so the zero record is at 0, the first home at 32 and the second,
    // homes[1], at 64.
    EXPECT_EQ(database::UnpackIndexRecord(contents.data() + 64).price, homes[1].index.price);
}

TEST(ListingWriterTest, WritesBothFilesAndNothingElse) {
    testsupport::ScratchDirectory scratch;
    ASSERT_TRUE(WriteListingDatabase(scratch.Path().string(), "NORTH", testsupport::MakeHeader(),
                                     testsupport::MakeHomes(3)));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) {
        names.push_back(entry.path().filename().string());
    }
    // A directory is iterated in no fixed order, so the names are sorted before comparing.
    // Comparing the full list makes a leftover working file fail the test; the lock file is
    // expected to stay.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".kestrova.lock", "NORTH.DAT", "NORTH.HMS"}));
    // Three homes and the record in front of them make four in each file.
    EXPECT_EQ(std::filesystem::file_size(scratch / "NORTH.HMS"), 4u * HomeRecordLength);
    EXPECT_EQ(std::filesystem::file_size(scratch / "NORTH.DAT"), 4u * database::IndexRecordLength);
}

TEST(ListingWriterTest, FailedWriteLeavesNothingBehind) {
    testsupport::ScratchDirectory scratch;
    // The home file's name is taken by a directory, so it cannot be put in place.
    std::filesystem::create_directory(scratch / "NORTH.HMS");
    // An entry inside keeps the directory from being taken away by a plain remove, which succeeds
    // only on an empty one.
    std::filesystem::create_directory(scratch / "NORTH.HMS" / "inside");
    EXPECT_FALSE(WriteListingDatabase(scratch.Path().string(), "NORTH", testsupport::MakeHeader(),
                                      testsupport::MakeHomes(1)));
    // The target folder does not exist here. The listing below also shows that the failed call did
    // not create it.
    EXPECT_FALSE(WriteListingDatabase((scratch / "missing").string(), "NORTH",
                                      testsupport::MakeHeader(), testsupport::MakeHomes(1)));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".kestrova.lock", "NORTH.HMS"}));
}

// Here an index file already stands when the home file is blocked. A failed replacement must bring
// back or keep the old index with its exact bytes, since a new index beside an old home file would
// not match it.
TEST(ListingWriterTest, AReplacedPairStaysWholeWhenTheHomeFileCannotBePutInPlace) {
    testsupport::ScratchDirectory scratch;
    testsupport::WriteBytes(scratch / "NORTH.DAT", std::string(64, 'i'));
    std::filesystem::create_directory(scratch / "NORTH.HMS");
    std::filesystem::create_directory(scratch / "NORTH.HMS" / "inside");
    EXPECT_FALSE(WriteListingDatabase(scratch.Path().string(), "NORTH", testsupport::MakeHeader(),
                                      testsupport::MakeHomes(1)));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".kestrova.lock", "NORTH.DAT", "NORTH.HMS"}));
    EXPECT_EQ(testsupport::ReadBytes(scratch / "NORTH.DAT"), std::string(64, 'i'));
}

TEST(ListingWriterTest, ReplacingAPairLeavesNoSecondName) {
    testsupport::ScratchDirectory scratch;
    // The second pass writes fewer homes than the first. The final size of two records, the
    // leading one and one home, shows that no tail of the longer file remains.
    for (int homes : {3, 1}) {
        ASSERT_TRUE(WriteListingDatabase(scratch.Path().string(), "NORTH",
                                         testsupport::MakeHeader(), testsupport::MakeHomes(homes)));
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".kestrova.lock", "NORTH.DAT", "NORTH.HMS"}));
    EXPECT_EQ(std::filesystem::file_size(scratch / "NORTH.DAT"), 2u * database::IndexRecordLength);
}

}  // namespace
}  // namespace mkdb
