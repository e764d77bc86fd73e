// Tests of `kestrova-mkdb build`: a CSV file read back through the program's own readers with
// every field and code as given, and each kind of bad input refused with its message, leaving
// no file behind and an existing database untouched.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "database/listing_files.h"
#include "mkdb/csv_listings.h"
#include "mkdb/database_check.h"
#include "mkdb/mkdb_commands.h"
#include "support/listing_fixture.h"
#include "support/mkdb_run.h"

namespace mkdb {
namespace {

using database::HomeField;
using testsupport::ScratchDirectory;

using testsupport::RunTool;
using testsupport::ToolRun;

// The CSV goes into the current directory under a fixed name, which is why expected messages start
// with homes.csv. A ScratchDirectory must be alive first, because the tests rely on relative names
// landing in it. The database name is given in small letters, yet new files come out as NORTH.
ToolRun Build(const std::string& csv, std::vector<std::string> extra = {}) {
    testsupport::WriteBytes("homes.csv", csv);
    std::vector<std::string> arguments{"build",          "homes.csv",     "--name",
                                       "north",          "--description", "North side homes",
                                       "--requested-by", "Ann Agent"};
    // Options go after the standard ones, so a test can pass --force without repeating the rest.
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return RunTool(arguments);
}

std::vector<std::string> FilesHere() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    // The sort is by byte value, which puts the dot first and capitals before small letters:
    // NORTH.HMS comes before homes.csv, but homes.csv before north.DAT. Expected lists must be
    // written in that order.
    std::sort(names.begin(), names.end());
    return names;
}

// A CSV field, quoted with its quotes doubled.
std::string Quote(std::string_view text) {
    std::string quoted = "\"";
    // A quote inside a field becomes two, so a"b is written as "a""b". Commas and line breaks need
    // no change once the field is quoted.
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string CsvLine(const std::vector<std::string>& fields) {
    std::string line;
    // The empty test is on the line, not on the field. Even a blank first field has added its two
    // quotes by then, so the comma before the second field is not lost.
    for (const std::string& field : fields) line += (line.empty() ? "" : ",") + Quote(field);
    return line + "\r\n";
}

// Row 1 of the round trip: every column with a value, its texts as wide as their fields.
const std::map<std::string, std::string> FullRow{
    {"mapPage", "612"},
    {"mapColumn", "C"},
    {"mapRow", "4"},
    {"price", "1250000"},
    {"streetNumber", "12345"},
    {"streetPrefix", "NE"},
    {"streetName", "Martin Luther King J"},
    {"city",
     "Caf\xC3\xA9 \xC3\x9C"
     "ber City"},
    {"gradeSchool", "Ainsworth"},
    {"juniorHigh", "West Sylvan"},
    {"highSchool", "Lincoln"},
    {"yearBuilt", "1927"},
    {"styleOfHome", "Tudor"},
    {"bedrooms", "4"},
    {"garageSize", "2"},
    {"garageDescription", "Attachd"},
    {"roofDescription", "Shake"},
    {"squareFeet", "12900"},
    {"lotDescriptionA", "Corner"},
    {"lotDescriptionB", "Wooded"},
    {"exteriorDescriptionA", "Brick"},
    {"exteriorDescriptionB", "Stucco"},
    {"basementDescriptionA", "Full"},
    {"basementDescriptionB", "Finishd"},
    {"numberOfAcres", "0.25"},
    {"livingRoomDescription", "Frplc"},
    {"masterBedDescription", "Suite"},
    {"kitchenDescription", "Island"},
    {"diningRoomDescription", "Formal"},
    {"familyRoomDescription", "Den"},
    {"baths", "2.5"},
    {"notes1", "Grand home, \"as new\"\nwith a view"},
    {"notes2", std::string(72, 'x')},
    {"notes3", "Near parks"},
    {"notes4", "Call to show"},
    {"kitchenFeatures1", "Dshwshr"},
    {"kitchenFeatures2", "Pantry"},
    {"interiorFeatures1", "Hrdwood"},
    {"interiorFeatures2", "Skylite"},
    {"interiorFeatures3", "Vaulted"},
    {"exteriorFeatures1", "Deck"},
    {"exteriorFeatures2", "Fenced"},
    {"heatingSystem", "Forced"},
    {"heatingSystemFuel", "Gas"},
    {"propertyTaxes", "2150.75"},
    {"propertyZoning", "R5"},
    {"lotSize", "50 x 100"},
    {"area", "150"},
    {"lotArea", "43561"},
    {"heatType", "Propane"},
    {"financing1", "Assmp"},
    {"financing2", "VA"},
    {"financing3", ""},
    {"financing4", "Conv"},
};

// The texts the home record holds where FullRow's differ from the value padded on the right.
const std::map<std::string, std::string> StoredDifferently{
    {"streetNumber", " 12345"},
    {"city",
     "Caf\x82 \x9A"
     "ber City"},
    {"bedrooms", " 4"},
    {"numberOfAcres", "   0.25"},
    {"notes1", "Grand home, \"as new\" with a view"},
    {"propertyTaxes", " 2150.75"},
};

// Gives the exact bytes expected in the home record for one field. Values that are right-aligned,
// converted or joined come from StoredDifferently; the rest are FullRow's own values. A layout
// name found in neither map makes at() throw, so a new field needs an entry in FullRow.
std::string StoredText(const database::FieldLayout& layout) {
    const auto special = StoredDifferently.find(std::string(layout.name));
    std::string text =
        special != StoredDifferently.end() ? special->second : FullRow.at(std::string(layout.name));
    // Padding comes last, so the entries in StoredDifferently carry only their leading blanks; the
    // trailing ones are added here.
    text.resize(static_cast<std::size_t>(layout.width), ' ');
    return text;
}

// Builds a header row, a row with FullRow's values and a row with just the two required columns.
// Taking the names from CsvColumnNames means that a column added to the program but not to FullRow
// throws in at() instead of going untested.
std::string RoundTripCsv(bool reversed) {
    const std::vector<std::string_view> columns = CsvColumnNames();
    std::vector<std::string> names(columns.begin(), columns.end());
    // The names are turned round before the values are looked up, so each value still stands under
    // its own column and both orders describe the same homes.
    if (reversed) std::reverse(names.begin(), names.end());
    std::vector<std::string> full;
    std::vector<std::string> bare;
    for (const std::string& name : names) {
        full.push_back(FullRow.at(name));
        bare.push_back(name == "price" ? "5000" : name == "area" ? "121" : "");
    }
    return CsvLine(names) + CsvLine(full) + CsvLine(bare);
}

TEST(MkdbBuildTest, EveryFieldAndCodeReadsBackAsGiven) {
    ScratchDirectory scratch;
    // The lookup in RoundTripCsv finds columns that FullRow lacks; equal sizes also rule out
    // entries in FullRow that are no longer columns.
    ASSERT_EQ(CsvColumnNames().size(), FullRow.size());
    const ToolRun run = Build(RoundTripCsv(false));
    ASSERT_EQ(run.status, ExitSuccess) << run.err;
    EXPECT_EQ(FilesHere(),
              (std::vector<std::string>{".kestrova.lock", "NORTH.DAT", "NORTH.HMS", "homes.csv"}));

    const database::HeaderRecord header = database::ReadHeaderRecord("NORTH.HMS", true);
    // Build passes no count of homes, so the header shows the number written, right-aligned in
    // five characters.
    EXPECT_EQ(header.homesCount, "    2");
    EXPECT_EQ(header.databaseDescription, "North side homes" + std::string(56, ' '));
    EXPECT_EQ(header.requesterName, "Ann Agent" + std::string(11, ' '));

    // Later reads take no handle: they work on the pair opened here until CloseListingFiles.
    // Opening by the home file's name makes the index readable too.
    ASSERT_TRUE(database::OpenListingFiles("NORTH.HMS"));
    database::HomeRecord home;
    // The header is record 1, so the first CSV row is record 2, the second is record 3, and record
    // 4 lies past the end.
    ASSERT_TRUE(database::ReadHomeRecord(2, home));
    for (int i = 0; i < database::HomeFieldCount; ++i) {
        const database::FieldLayout& layout = database::HomeFieldLayouts[i];
        // The loop number serves both as a HomeField value and as a position in HomeFieldLayouts,
        // so the enum and the table must keep the same order.
        EXPECT_EQ(home.Field(static_cast<HomeField>(i)), StoredText(layout)) << layout.name;
    }
    database::IndexRecord index;
    ASSERT_TRUE(database::ReadIndexRecord(2, index));
    EXPECT_EQ(index.price, 1250000);
    // Codes are places in the column's label list, counted from 1. The area labels start 121, 123,
    // 124, 141 and run on by ones, which makes 150 the 13th; the second row's 121 is the first.
    EXPECT_EQ(index.area, 13);
    EXPECT_EQ(index.bedrooms, 4);
    EXPECT_EQ(index.baths, 4.0f);  // the class of "2.5"
    EXPECT_EQ(index.squareFeet, 12900);
    EXPECT_EQ(index.garageSize, 2);
    // The row's lot area is 43561 square feet, one more than the 43560 of an acre, which moves it
    // from class 4 to class 5.
    EXPECT_EQ(index.lotSize, 5);  // just over an acre
    // Corner is second and Wooded fifteenth in the lot labels. In the same way Propane is sixth
    // among the heat types, and Assmp, VA and Conv are 1, 13 and 6 among the financing labels. The
    // blank third financing column gives 0, which stands for no label.
    EXPECT_EQ(index.lotDescriptionA, 2);
    EXPECT_EQ(index.lotDescriptionB, 15);
    EXPECT_EQ(index.heatType, 6);
    EXPECT_EQ(index.financing1, 1);
    EXPECT_EQ(index.financing2, 13);
    EXPECT_EQ(index.financing3, 0);
    EXPECT_EQ(index.financing4, 6);

    // Row 2 gives only the required values: blank texts, no codes.
    ASSERT_TRUE(database::ReadHomeRecord(3, home));
    // Numbers are right-aligned in the 7 places of the price, while a blank text fills its field
    // with blanks.
    EXPECT_EQ(home.Field(HomeField::price), "   5000");
    EXPECT_EQ(home.Field(HomeField::city), std::string(20, ' '));
    ASSERT_TRUE(database::ReadIndexRecord(3, index));
    EXPECT_EQ(index.price, 5000);
    EXPECT_EQ(index.area, 1);
    EXPECT_EQ(index.baths, 0.0f);
    EXPECT_EQ(index.lotSize, 0);
    EXPECT_EQ(index.heatType, 0);
    EXPECT_FALSE(database::ReadIndexRecord(4, index));
    database::CloseListingFiles();

    // What the search compares agrees with what the viewers show, record by record; the one
    // finding is row 2's square feet, left blank, which no square-feet range reaches.
    EXPECT_EQ(
        CheckListingFiles(testsupport::ReadBytes("NORTH.HMS"), testsupport::ReadBytes("NORTH.DAT")),
        std::vector<std::string>{
            "record 3: square feet 0 is outside every square-feet range (100 to 12900)"});
}

// Unknown characters do not stop the build: the status is success and the warnings go to the error
// output. They are counted as characters, not bytes, so each three-byte curly quote counts once.
// The question mark typed in the notes is not counted, and the accented letters, which the set
// has, are stored as one byte each.
TEST(MkdbBuildTest, CharactersThePcSetLacksAreStoredAsQuestionMarksWithAWarning) {
    ScratchDirectory scratch;
    const ToolRun run = Build(
        "price,area,city,notes1\r\n"
        "90000,141,\xC5\x90rs,\"\xE2\x80\x9CWhy?\xE2\x80\x9D \xC3\xA9t\xC3\xA9\r\n2\"\r\n");
    ASSERT_EQ(run.status, ExitSuccess) << run.err;
    EXPECT_EQ(
        run.err,
        "homes.csv line 2, column 3 (city): warning: 1 character not in the PC character set, "
        "stored as \"?\"\n"
        "homes.csv line 2, column 4 (notes1): warning: 2 characters not in the PC character "
        "set, stored as \"?\"\n");
    ASSERT_TRUE(database::OpenListingFiles("NORTH.HMS"));
    database::HomeRecord home;
    ASSERT_TRUE(database::ReadHomeRecord(2, home));
    database::CloseListingFiles();
    // The two-byte first letter became a single question mark, so the text is 3 long and 17 blanks
    // fill the 20.
    EXPECT_EQ(home.Field(HomeField::city), "?rs" + std::string(17, ' '));
    // A line break inside a field is one blank, whether it was CR LF or LF.
    EXPECT_EQ(home.Field(HomeField::notes1), "?Why?? \x82t\x82 2" + std::string(72 - 12, ' '));
}

// The first two builds hold the same homes with the columns in opposite orders, so both files must
// match byte for byte. The later builds need --force because the first one left a database in
// place.
TEST(MkdbBuildTest, ColumnOrderDoesNotMatterAndMissingColumnsAreBlank) {
    ScratchDirectory scratch;
    ASSERT_EQ(Build(RoundTripCsv(false)).status, ExitSuccess);
    const std::uint64_t homes = testsupport::FileHash("NORTH.HMS");
    const std::uint64_t index = testsupport::FileHash("NORTH.DAT");
    ASSERT_EQ(Build(RoundTripCsv(true), {"--force"}).status, ExitSuccess);
    EXPECT_EQ(testsupport::FileHash("NORTH.HMS"), homes);
    EXPECT_EQ(testsupport::FileHash("NORTH.DAT"), index);

    ASSERT_EQ(Build("area,price\n141,99000\n", {"--force"}).status, ExitSuccess);
    // Skipping 1019 bytes passes over the header record and leaves the single home. Its price
    // fills bytes 14 to 20 and everything else is blank, even though an area was given: the area
    // goes to the index and has no text here.
    const std::string record = testsupport::ReadBytes("NORTH.HMS").substr(1019);
    EXPECT_EQ(record, std::string(14, ' ') + "  99000" + std::string(1019 - 21, ' '));
}

// Upper bounds belong to the lower class: 5000 is still 1 and 5001 is 2, and an acre of 43560 is
// still 4. A lot area of 0 is a value and gives 1, while a blank one gives 0. The largest 32-bit
// signed number must still fall in the last class.
TEST(MkdbBuildTest, LotAreaGivesTheLotSizeClass) {
    const struct {
        std::string_view squareFeet;
        int code;
    } cases[] = {
        {"0", 1},      {"5000", 1},   {"5001", 2},   {"10000", 2},      {"20000", 3},
        {"20001", 4},  {"43560", 4},  {"43561", 5},  {"130680", 5},     {"217800", 6},
        {"435600", 7}, {"871200", 8}, {"871201", 9}, {"2147483647", 9}, {"", 0},
    };
    for (const auto& c : cases) {
        // The name is used just for messages, since the CSV text is passed in directly. The last
        // row has no line break and must still be read as a home.
        const CsvListings listings = ReadCsvListings(
            "lots.csv", "price,area,lotArea\n90000,141," + std::string(c.squareFeet));
        // The text after the check is evaluated only when the check fails, so front() is not
        // called on an empty list.
        ASSERT_TRUE(listings.errors.empty()) << c.squareFeet << ": " << listings.errors.front();
        EXPECT_EQ(listings.homes.at(0).index.lotSize, c.code) << c.squareFeet;
    }
}

// Values between classes go down, so 2.9 gives the 4 of 2.5, and values from 4 upward share 6.
// Half a bath gives 0, the same index value as a blank field.
TEST(MkdbBuildTest, BathsGiveTheClassOrdinal) {
    const struct {
        std::string_view baths;
        float code;
    } cases[] = {{"1", 1}, {"1.0", 1}, {"1.5", 2}, {"2", 3},  {"2.5", 4}, {"2.9", 4},
                 {"3", 5}, {"4", 6},   {"7.5", 6}, {".5", 0}, {"", 0}};
    for (const auto& c : cases) {
        const CsvListings listings =
            ReadCsvListings("baths.csv", "price,area,baths\n90000,141," + std::string(c.baths));
        ASSERT_TRUE(listings.errors.empty()) << c.baths << ": " << listings.errors.front();
        EXPECT_EQ(listings.homes.at(0).index.baths, c.code) << c.baths;
    }
}

TEST(MkdbBuildTest, BadInputIsRefusedWithItsPlaceAndNothingIsWritten) {
    const struct {
        std::string csv;
        std::string message;
    } cases[] = {
        {"", "homes.csv line 1: no header row: the file is empty"},
        {"price,area,Price\n",
         "homes.csv line 1, column 3 (Price): not a column name; did you "
         "mean \"price\"?"},
        {"price,area,colour\n",
         "homes.csv line 1, column 3 (colour): not a column name (the "
         "manual lists them)"},
        {"price,area,,city\n", "homes.csv line 1, column 3: a column without a name"},
        {"price,city,area,city\n",
         "homes.csv line 1, column 4 (city): named twice (also column 2)"},
        {"price,city\n1,x\n", "homes.csv line 1: no area column; price and area are required"},
        {"area\n141\n", "homes.csv line 1: no price column; price and area are required"},
        {"price,area\n90000,141\n90000,999\n",
         "homes.csv line 3, column 2 (area): \"999\" is not one of its labels: 121, 123, 124, 141, "
         "142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 155, 156"},
        {"price,area,heatType\n90000,141,gas\n",
         "homes.csv line 2, column 3 (heatType): \"gas\" is not one of its labels; did you mean "
         "\"Gas\"?"},
        {"price,area,financing3\n90000,141,Loan\n",
         "homes.csv line 2, column 3 (financing3): \"Loan\" is not one of its labels: Assmp, "
         "Blind, Call-AG, Cash, Cntract, Conv, FHA, Low-Inc, Other, Owner, SGI, Trade, VA"},
        {"price,area,lotDescriptionB\n90000,141,Lake\n",
         "homes.csv line 2, column 3 (lotDescriptionB): \"Lake\" is not one of its labels: "
         "Busline, Corner, Culdsac, Golfcse, Hilly, LakeFrn, Level, Private, RiverFn, Seclded, "
         "Sloped, Trees, View, Waterfn, Wooded"},
        {"price,area\n90000,---\n",
         "homes.csv line 2, column 2 (area): \"---\" names no area, and one is required"},
        {"price,area\n,141\n",
         "homes.csv line 2, column 1 (price): blank, but every home needs one"},
        {"price,area\n90000,\n",
         "homes.csv line 2, column 2 (area): blank, but every home needs one"},
        {"price,area\n$90000,141\n",
         "homes.csv line 2, column 1 (price): \"$90000\" is not a whole number (digits only, like "
         "1250)"},
        {"price,area\n12500000,141\n",
         "homes.csv line 2, column 1 (price): \"12500000\" does not fit its field: at most "
         "9999999"},
        {"price,area,squareFeet\n90000,141,40000\n",
         "homes.csv line 2, column 3 (squareFeet): \"40000\" does not fit its field: at most "
         "32767"},
        {"price,area,bedrooms\n90000,141,-1\n",
         "homes.csv line 2, column 3 (bedrooms): \"-1\" is not a whole number (digits only, like "
         "1250)"},
        {"price,area,garageSize\n90000,141,10\n",
         "homes.csv line 2, column 3 (garageSize): \"10\" does not fit its field: at most 9"},
        {"price,area,baths\n90000,141,2 1/2\n",
         "homes.csv line 2, column 3 (baths): \"2 1/2\" is not a number of baths (like 2 or 2.5)"},
        {"price,area,lotArea\n90000,141,1e5\n",
         "homes.csv line 2, column 3 (lotArea): \"1e5\" is not a whole number (digits only, like "
         "1250)"},
        {"price,area,city\n90000,141,Lake Oswego Heights Hill\n",
         "homes.csv line 2, column 3 (city): text of 24 characters is longer than the field's 20"},
        {"price,area,city\n90000,141,\"\xC3\xA9" + std::string(20, 'e') + "\"\n",
         "homes.csv line 2, column 3 (city): text of 21 characters is longer than the field's 20"},
        {"price,area,city\n90000,141,Caf\xE9\n",
         "homes.csv line 2, column 3 (city): not UTF-8 text; save the file as UTF-8"},
        {"price,area\n90000,141,x\n",
         "homes.csv line 2, column 3: more fields than the header's 2 columns"},
        {"price,area,city\n90000,141\n",
         "homes.csv line 2, column 3 (city): missing: the row has 2 fields where the header has 3"},
        {"price,area,notes1\n90000,141,\"one\ntwo\" three\n",
         "homes.csv line 3, column 3 (notes1): text after the closing quote of a field"},
        {"price,area,notes1\n90000,141,\"never closed\n\n",
         "homes.csv line 2, column 3 (notes1): the quoted field that starts here is never closed"},
        {"price,area\n", "homes.csv line 2: no homes after the header row; nothing written"},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        // A database is put in place first, and --force is passed, so that the refusal comes from
        // the CSV itself and not from the existing files. The hashes taken here show later that a
        // refused build did not touch them.
        testsupport::WriteDatabase(scratch.Path(), "NORTH", testsupport::MakeHomes(2));
        const std::uint64_t homes = testsupport::FileHash("NORTH.HMS");
        const std::uint64_t index = testsupport::FileHash("NORTH.DAT");

        const ToolRun run = Build(c.csv, {"--force"});
        EXPECT_EQ(run.status, ExitDataError) << c.csv;
        // The message is searched for because the error output holds more than that one line. The
        // added line break pins its end, so a message that runs on past the expected text fails.
        EXPECT_NE(run.err.find(c.message + "\n"), std::string::npos)
            << "wanted: " << c.message << "\ngot: " << run.err;
        EXPECT_EQ(FilesHere(), (std::vector<std::string>{".kestrova.lock", "NORTH.DAT", "NORTH.HMS",
                                                         "homes.csv"}));
        EXPECT_EQ(testsupport::FileHash("NORTH.HMS"), homes) << c.csv;
        EXPECT_EQ(testsupport::FileHash("NORTH.DAT"), index) << c.csv;
    }
}

// A bad value in one row does not stop the reading of the next, and errors come in file order. The
// heat labels are listed in code order rather than by alphabet, so Propane stands sixth.
TEST(MkdbBuildTest, EveryBadRowIsReportedNotJustTheFirst) {
    const CsvListings listings =
        ReadCsvListings("homes.csv", "price,area,heatType\nx,141,Gas\n90000,141,Coal\n");
    EXPECT_EQ(listings.errors,
              (std::vector<std::string>{
                  "homes.csv line 2, column 1 (price): \"x\" is not a whole number (digits only, "
                  "like 1250)",
                  "homes.csv line 3, column 3 (heatType): \"Coal\" is not one of its labels: "
                  "Elect, Gas, Oil, Solar, Wood, Propane, Other, None"}));
}

TEST(MkdbBuildTest, AtMost32766Homes) {
    std::string csv = "price,area\r\n";
    for (int i = 0; i < MostHomes; ++i) csv += "90000,141\r\n";
    const CsvListings most = ReadCsvListings("big.csv", csv);
    EXPECT_TRUE(most.errors.empty());
    EXPECT_EQ(most.homes.size(), 32766u);

    const CsvListings tooMany = ReadCsvListings("big.csv", csv + "\r\n90000,141\r\n");
    EXPECT_EQ(tooMany.errors,
              (std::vector<std::string>{"big.csv line 32769: more than 32,766 homes, the most a "
                                        "database can hold; nothing written"}));
}

// A row of blanks and commas counts as blank too. The row with three commas has four fields
// against the header's two, yet it gives no error, so blank rows must be dropped before fields are
// counted.
TEST(MkdbBuildTest, BlankRowsAreSkipped) {
    const CsvListings listings =
        ReadCsvListings("homes.csv", "price,area\n\n90000,141\n ,\n,,,\n95000,142\n\n");
    EXPECT_TRUE(listings.errors.empty()) << listings.errors.front();
    // This has to stop the test on failure, because the next line reads the second home.
    ASSERT_EQ(listings.homes.size(), 2u);
    EXPECT_EQ(listings.homes[1].index.price, 95000);
}

TEST(MkdbBuildTest, AnExistingDatabaseIsReplacedOnlyWithForce) {
    ScratchDirectory scratch;
    // Found without regard to case, as the program finds databases.
    testsupport::WriteDatabase(scratch.Path(), "north", testsupport::MakeHomes(2));
    const std::uint64_t homes = testsupport::FileHash("north.HMS");
    const std::string csv = "price,area\n90000,141\n";

    // Build asks for north, which would give new files named NORTH, but the existing north.HMS is
    // found and named in the refusal.
    const ToolRun refused = Build(csv);
    EXPECT_EQ(refused.status, ExitDataError);
    EXPECT_EQ(refused.err,
              "kestrova-mkdb: north.HMS already exists; add --force to replace it (nothing "
              "written)\n");
    EXPECT_EQ(testsupport::FileHash("north.HMS"), homes);

    const ToolRun replaced = Build(csv, {"--force"});
    EXPECT_EQ(replaced.status, ExitSuccess) << replaced.err;
    // The replaced pair keeps the spelling of the existing files. Writing NORTH beside north would
    // leave two databases that differ only in case.
    EXPECT_EQ(FilesHere(),
              (std::vector<std::string>{".kestrova.lock", "homes.csv", "north.DAT", "north.HMS"}));
    // One home and the header remain from what had been two homes and the header.
    EXPECT_EQ(std::filesystem::file_size("north.HMS"), 2u * database::HomeRecordLength);
}

TEST(MkdbBuildTest, OnlyARegularFileOfAtMost512MiBIsRead) {
    ScratchDirectory scratch;
    // Nothing writes to this FIFO, so a plain blocking open for reading would wait without end.
    // The tool has to find out the kind of file before it reads, and a mistake there shows up as a
    // hanging test.
    ASSERT_EQ(::mkfifo("fifo.csv", 0600), 0);
    std::filesystem::create_directory("folder.csv");
    testsupport::WriteBytes("huge.csv", "price,area\n");
    // One byte over the limit, so the smallest size that must be refused is the one tested.
    std::filesystem::resize_file("huge.csv", 512ULL * 1024 * 1024 + 1);  // sparse: no disk used
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {"/dev/zero",
         "cannot read /dev/zero: not a regular file (a character device); nothing "
         "written"},
        {"fifo.csv", "cannot read fifo.csv: not a regular file (a FIFO); nothing written"},
        {"folder.csv", "cannot read folder.csv: not a regular file (a directory); nothing written"},
        {"missing.csv", "cannot read missing.csv: no such file; nothing written"},
        {"huge.csv",
         "huge.csv is larger than 512 MiB, more than any database of 32,766 homes "
         "needs; nothing written"},
    };
    for (const auto& c : cases) {
        // RunTool is called directly because Build would add homes.csv to the directory and pass
        // that name instead of the file under test.
        const ToolRun run = RunTool({"build", c.file, "--name", "north", "--description", "x"});
        EXPECT_EQ(run.status, ExitDataError) << c.file;
        EXPECT_EQ(run.err, "kestrova-mkdb: " + c.message + "\n") << c.file;
    }
    // Not even the lock file appears, so the input is refused before the output directory is
    // touched.
    EXPECT_EQ(FilesHere(), (std::vector<std::string>{"fifo.csv", "folder.csv", "huge.csv"}));
}

TEST(MkdbBuildTest, ReadingStopsAtTheFirstRowPastTheMostHomes) {
    std::string csv = "price,area\r\n";
    for (int i = 0; i < MostHomes; ++i) csv += "90000,141\r\n";
    // Nothing after the row past the limit is read: not even a quote that never closes.
    const CsvListings tooMany = ReadCsvListings("big.csv", csv + "90000,141\r\n\"never closed\r\n");
    EXPECT_EQ(tooMany.errors,
              (std::vector<std::string>{"big.csv line 32768: more than 32,766 homes, the most a "
                                        "database can hold; nothing written"}));
}

// Control bytes are shown as written-out escapes, so a terminal does not act on them. The CR LF
// inside a quoted field is shown as a single \x0a, because it has already become one line break.
// Long values are cut after 60 characters and followed by an ellipsis.
TEST(MkdbBuildTest, MessagesShowValuesWithControlBytesEscapedAndCutShort) {
    // This price is refused as far too long, while the case with 70 digits gets the ordinary
    // message with the largest value allowed. Both show the same 60 digits. The long city is not
    // quoted back at all, just its length.
    const std::string longPrice(100'000, '9');
    const std::string longCity(100'000, 'x');
    const struct {
        std::string csv;
        std::string message;
    } cases[] = {
        {"price,area\n\x1b]0;OWNED\x07,141\n",
         R"(homes.csv line 2, column 1 (price): "\x1b]0;OWNED\x07" is not a whole number (digits only, like 1250))"},
        {"price,area\n90000,\"1\x1b[2J\r\n\"\n",
         R"(homes.csv line 2, column 2 (area): "1\x1b[2J\x0a" is not one of its labels: 121, 123, 124, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 155, 156)"},
        {"price,area,pr\x1b"
         "ice\n",
         R"(homes.csv line 1, column 3 (pr\x1bice): not a column name (the manual lists them))"},
        {"price,area\n" + longPrice + ",141\n", "homes.csv line 2, column 1 (price): \"" +
                                                    std::string(60, '9') +
                                                    "\xE2\x80\xA6\" is far too long for its field"},
        {"price,area\n" + std::string(70, '9') + ",141\n",
         "homes.csv line 2, column 1 (price): \"" + std::string(60, '9') +
             "\xE2\x80\xA6\" does not fit its field: at most 9999999"},
        {"price,area,city\n90000,141," + longCity + "\n",
         "homes.csv line 2, column 3 (city): text of 100000 characters is longer than the "
         "field's 20"},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        const ToolRun run = Build(c.csv);
        EXPECT_EQ(run.status, ExitDataError);
        // The whole error output is compared, so a second message or an uncut value would fail the
        // test.
        EXPECT_EQ(run.err, c.message + "\nkestrova-mkdb: nothing written\n");
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
    }
}

TEST(MkdbBuildTest, ManyRowsAreWrittenAsTheyAreRead) {
    ScratchDirectory scratch;
    std::string csv = "price,area,city\n";
    // Prices rise by one from 50000 to 82765, so a record that is lost, repeated or out of place
    // shows up in the last price.
    for (int i = 0; i < MostHomes; ++i) csv += std::to_string(50000 + i) + ",141,Salem\n";
    const ToolRun run = Build(csv);
    ASSERT_EQ(run.status, ExitSuccess) << run.err;
    EXPECT_EQ(run.out, "NORTH: 32766 homes written to NORTH.HMS and NORTH.DAT\n");
    const std::string index = testsupport::ReadBytes("NORTH.DAT");
    ASSERT_EQ(index.size(), 32767u * database::IndexRecordLength);
    // The leading record takes place 0, so the last home, number 32766, starts at 32766 times 32
    // bytes and holds the price made with the last loop value, 32765.
    EXPECT_EQ(database::UnpackIndexRecord(index.data() + 32766 * 32).price, 50000 + 32765);
    // The largest count has five digits and fills its field exactly, with no blank in front.
    EXPECT_EQ(database::ReadHeaderRecord("NORTH.HMS", false).homesCount, "32766");
}

}  // namespace
}  // namespace mkdb
