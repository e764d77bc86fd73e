// Tests of the listing files: record layouts, index file names, opening a database's two files
// and reading header, home and index records, whole, short or missing.
#include "database/listing_files.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/system/files.h"
#include "support/case_names.h"
#include "support/listing_fixture.h"

namespace database {
namespace {

using testsupport::MakeHeader;
using testsupport::MakeHomes;
using testsupport::ScratchDirectory;

// price -123456, area 17, bedrooms -2, baths 2.5, squareFeet 4660, garage 3, lot size 9,
// lot descriptions 258 and 15, heat 8, financing 1, -1, 13, 32767.
constexpr std::array<unsigned char, IndexRecordLength> IndexBytes{
    0xC0, 0x1D, 0xFE, 0xFF, 0x11, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x20, 0x40, 0x34, 0x12, 0x03, 0x00,
    0x09, 0x00, 0x02, 0x01, 0x0F, 0x00, 0x08, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0x0D, 0x00, 0xFF, 0x7F,
};

// The values are chosen to show mistakes: 4660 is 0x1234, which would read as 13330 with its bytes
// swapped, and negative numbers in price, bedrooms and financing2 show a lost sign.
TEST(IndexRecordTest, UnpacksLittleEndianSignedFieldsAndPacksThemBack) {
    const std::string bytes(IndexBytes.begin(), IndexBytes.end());
    const IndexRecord record = UnpackIndexRecord(bytes.data());
    EXPECT_EQ(record.price, -123456);
    EXPECT_EQ(record.area, 17);
    EXPECT_EQ(record.bedrooms, -2);
    // 2.5 has an exact binary form, so comparing floats for equality is sound here.
    EXPECT_EQ(record.baths, 2.5f);
    EXPECT_EQ(record.squareFeet, 4660);
    EXPECT_EQ(record.garageSize, 3);
    EXPECT_EQ(record.lotSize, 9);
    EXPECT_EQ(record.lotDescriptionA, 258);
    EXPECT_EQ(record.lotDescriptionB, 15);
    EXPECT_EQ(record.heatType, 8);
    EXPECT_EQ(record.financing1, 1);
    EXPECT_EQ(record.financing2, -1);
    EXPECT_EQ(record.financing3, 13);
    EXPECT_EQ(record.financing4, 32767);

    // The buffer starts full of a filler byte, so any byte that packing left unwritten would
    // differ from the original.
    std::string packed(IndexRecordLength, '\x55');
    PackIndexRecord(record, packed.data());
    EXPECT_EQ(packed, bytes);
}

// Only the extension is replaced, in capitals; the name before it keeps its letter case, as
// north.DAT shows. PORTLAND.HMS fills all twelve columns and has no blank to trim.
TEST(IndexFileNameTest, ReplacesTheExtensionAfterTrimmingBlanks) {
    const struct {
        std::string_view home;
        std::string_view index;
    } cases[] = {
        {"NAME.HMS    ", "NAME.DAT"},
        {"north.hms", "north.DAT"},
        {"PORTLAND.HMS", "PORTLAND.DAT"},
        {"A.HMS       ", "A.DAT"},
    };
    for (const auto& c : cases) EXPECT_EQ(IndexFileName(c.home), c.index) << c.home;
}

TEST(HomeFieldLayoutsTest, HeaderFieldsShareTheirPlacesWithHomeFields) {
    // Only place and size are compared, since the fields' names differ by design. Moving or
    // resizing one of these home fields without its header field breaks the match.
    const auto same = [](const FieldLayout& a, HomeField field) {
        const FieldLayout& b = HomeFieldLayouts[static_cast<int>(field)];
        return a.offset == b.offset && a.width == b.width;
    };
    EXPECT_TRUE(same(RequesterNameLayout, HomeField::city));
    EXPECT_TRUE(same(HomesCountLayout, HomeField::squareFeet));
    EXPECT_TRUE(same(DatabaseDescriptionLayout, HomeField::notes1));
}

class ListingFilesTest : public ::testing::Test {
  protected:
    // googletest calls this even after a failed ASSERT, and before the fixture's members are
    // destroyed, so no file is still open when scratch_ goes.
    void TearDown() override {
        CloseListingFiles();
        platform::files::CloseAllFiles();
    }
    ScratchDirectory scratch_;
};

// Deriving from the fixture as well as the parameter interface gives these cases the same scratch
// directory and the same closing of files.
class IndexNameCaseTest : public ListingFilesTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(IndexNameCaseTest, PairsTheHomeFileWithItsIndexWhateverTheCase) {
    const auto homes = MakeHomes(2);
    testsupport::WriteHomeFile(scratch_.Path(), "north.hms", homes);
    testsupport::WriteIndexFile(scratch_.Path(), GetParam(), homes);

    ASSERT_TRUE(OpenListingFiles("north.hms   "));
    EXPECT_TRUE(ListingFilesOpen());
    // Two homes make three index records, because homes start at record 2. Record 3 is therefore
    // the second home, homes[1].
    EXPECT_EQ(IndexRecordCount(), 3);
    IndexRecord record;
    ASSERT_TRUE(ReadIndexRecord(3, record));
    EXPECT_EQ(record.price, homes[1].index.price);
}

INSTANTIATE_TEST_SUITE_P(Names, IndexNameCaseTest, ::testing::Values("NORTH.DAT", "north.dat"),
                         [](const auto& info) {
                             // The dot in the file names is not allowed in a googletest name, so
                             // only letters and digits are kept; the two names still differ in
                             // case.
                             return testsupport::LettersAndDigits(info.param);
                         });

TEST_F(ListingFilesTest, WithoutAnIndexNothingStaysOpen) {
    testsupport::WriteHomeFile(scratch_.Path(), "NORTH.HMS", MakeHomes(1));
    // The home file is there and can be opened before the index is found missing. Comparing with
    // the count from before shows that it was closed again.
    const int openBefore = platform::files::OpenFileCount();

    EXPECT_FALSE(OpenListingFiles("NORTH.HMS"));
    EXPECT_FALSE(ListingFilesOpen());
    EXPECT_EQ(platform::files::OpenFileCount(), openBefore);
    IndexRecord index;
    // Record 2 would be the first home, a valid number, so the reads fail only because no database
    // is open.
    EXPECT_FALSE(ReadIndexRecord(2, index));
    HomeRecord home;
    EXPECT_FALSE(ReadHomeRecord(2, home));
}

TEST_F(ListingFilesTest, WithoutAHomeFileNothingOpens) {
    testsupport::WriteIndexFile(scratch_.Path(), "NORTH.DAT", MakeHomes(1));
    EXPECT_FALSE(OpenListingFiles("NORTH.HMS"));
    EXPECT_EQ(platform::files::OpenFileCount(), 0);
}

TEST_F(ListingFilesTest, HeaderOfAShortFileReadsMissingBytesAsBlanks) {
    mkdb::ListingHeader header = MakeHeader();
    header.homesCount = 12345;
    // Requester name whole, homes count cut after two of its five characters.
    testsupport::WriteTruncatedHeader(scratch_ / "SHORT.HMS", header, 152);

    // The cut at 152 bytes leaves "12" of "12345", as the count starts at byte 150. The three lost
    // characters and the whole description are filled up with blanks to their full widths of 5 and
    // 72.
    const HeaderRecord withRequester = ReadHeaderRecord("SHORT.HMS", true);
    EXPECT_EQ(withRequester.requesterName, "Test Requester      ");
    EXPECT_EQ(withRequester.homesCount, "12   ");
    EXPECT_EQ(withRequester.databaseDescription, std::string(72, ' '));

    // When the requester is not asked for, the field is an empty string and not twenty blanks,
    // which tells "not read" from "read but blank".
    const HeaderRecord withoutRequester = ReadHeaderRecord("SHORT.HMS", false);
    EXPECT_EQ(withoutRequester.requesterName, "");
    EXPECT_EQ(platform::files::OpenFileCount(), 0);
}

TEST_F(ListingFilesTest, HeaderGivesCountAndDescriptionAsStored) {
    testsupport::WriteDatabase(scratch_.Path(), "FULL", MakeHomes(3));
    // The file was written as FULL and is asked for in small letters, so reading a header ignores
    // case too. The count comes back as its five characters, right-aligned, not as a number.
    const HeaderRecord header = ReadHeaderRecord("full.hms", false);
    EXPECT_EQ(header.homesCount, "    3");
    EXPECT_EQ(header.databaseDescription,
              MakeHeader().databaseDescription +
                  std::string(72 - MakeHeader().databaseDescription.size(), ' '));
}

TEST_F(ListingFilesTest, RecordCutShortAtTheEndIsNoRecord) {
    const auto homes = MakeHomes(3);
    testsupport::WriteDatabase(scratch_.Path(), "CUT", homes);
    // Three homes make records 1 to 4 in both files, so taking one byte off the end spoils just
    // record 4. The index count leaves out the partial record and gives 3.
    testsupport::ShortenFile(scratch_ / "CUT.HMS", 1);
    testsupport::ShortenFile(scratch_ / "CUT.DAT", 1);
    ASSERT_TRUE(OpenListingFiles("CUT.HMS"));
    EXPECT_EQ(IndexRecordCount(), 3);

    HomeRecord home;
    ASSERT_TRUE(ReadHomeRecord(3, home));
    // The same variable has just received record 3. A failed read must overwrite it with blanks,
    // and an index record with zeros, so that a caller never sees the previous home's data.
    EXPECT_FALSE(ReadHomeRecord(4, home));
    EXPECT_EQ(std::string(home.bytes.begin(), home.bytes.end()),
              std::string(HomeRecordLength, ' '));

    IndexRecord index;
    ASSERT_TRUE(ReadIndexRecord(3, index));
    EXPECT_FALSE(ReadIndexRecord(4, index));
    EXPECT_EQ(index.price, 0);
    EXPECT_EQ(index.baths, 0.0f);
    EXPECT_FALSE(ReadIndexRecord(40, index));
}

TEST_F(ListingFilesTest, IndexShorterThanHomeFileEndsAtItsOwnEnd) {
    const auto homes = MakeHomes(4);
    testsupport::WriteDatabase(scratch_.Path(), "SHORT", homes);
    // Four homes make five index records, and taking off two leaves three. Index record 4 is then
    // refused while home record 5 can still be read, so each file is bounded by its own length.
    testsupport::ShortenFile(scratch_ / "SHORT.DAT", 2 * IndexRecordLength);
    ASSERT_TRUE(OpenListingFiles("SHORT.HMS"));

    EXPECT_EQ(IndexRecordCount(), 3);
    IndexRecord index;
    EXPECT_FALSE(ReadIndexRecord(4, index));
    HomeRecord home;
    EXPECT_TRUE(ReadHomeRecord(5, home));
}

TEST_F(ListingFilesTest, HomeRecordReadsBackFieldByFieldAsWritten) {
    auto homes = MakeHomes(2);
    homes[0][HomeField::streetName] = "ABCDEFGHIJKLMNOPQRST";  // fills its 20 columns
    homes[0][HomeField::city] = "Lake Oswego";
    homes[0][HomeField::price] = "249900";
    testsupport::WriteDatabase(scratch_.Path(), "BACK", homes);
    ASSERT_TRUE(OpenListingFiles("BACK.HMS"));

    HomeRecord home;
    ASSERT_TRUE(ReadHomeRecord(2, home));
    for (int i = 0; i < HomeFieldCount; ++i) {
        const auto field = static_cast<HomeField>(i);
        const std::string& value = homes[0][field];
        // The width less the value's length gives the blanks to add, so every value must fit its
        // field; a longer one would wrap round to a huge count. The price "249900" in its seven
        // columns gets one blank in front, the city "Lake Oswego" nine behind.
        const std::string padding(HomeFieldLayouts[i].width - value.size(), ' ');
        const std::string expected =
            mkdb::IsRightAligned(field) ? padding + value : value + padding;
        EXPECT_EQ(home.Field(field), expected) << HomeFieldLayouts[i].name;
    }
    EXPECT_EQ(home.Field(HomeField::city), "Lake Oswego         ");
    EXPECT_EQ(home.Field(HomeField::price), " 249900");

    IndexRecord index;
    ASSERT_TRUE(ReadIndexRecord(2, index));
    // The index numbers are compared with homes[0].index, which is kept apart from the text fields
    // changed above.
    EXPECT_EQ(index.price, homes[0].index.price);
    EXPECT_EQ(index.baths, homes[0].index.baths);
}

}  // namespace
}  // namespace database
