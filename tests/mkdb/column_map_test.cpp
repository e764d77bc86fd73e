// Tests of building through a column map: the manual's example field by field, the built-in
// map of the listing-exchange standard's names, mistakes in maps and areas files refused with
// their lines, the keyword rules, and the summary of values that matched no label.
#include "mkdb/column_map.h"

#include <gtest/gtest.h>

#include <sstream>

#include "database/listing_files.h"
#include "mkdb/database_check.h"
#include "mkdb/mkdb_commands.h"
#include "mkdb/value_rules.h"
#include "support/listing_fixture.h"
#include "support/mkdb_run.h"

namespace mkdb {
namespace {

using database::HomeField;

using testsupport::RunTool;
using testsupport::ToolRun;

// The example of the manual's "Your own column names".
constexpr std::string_view ExampleCsv =
    "MLS #,List Price,Beds,Full Baths,Half Baths,SqFt,Garage Spaces,Lot Size (sq ft),Lot Acres,"
    "St #,Dir,Street,Suffix,City,ZIP,Heating,Lot Features,Terms,Remarks\n"
    "1001,\"$325,000\",3,2,1,1850,2,5000,,4410,NE,Alberta,St,Portland,97211,\"Forced Air, "
    "Natural Gas\",\"Corner Lot, Level\",\"Cash, Conventional, FHA\",Bright bungalow with a big "
    "porch and a garden\n"
    "1002,289000,2,1,0,960,1,,0.25,1022,SE,Belmont,St,Portland,97214,Radiant,\"Cul-De-Sac, "
    "Greenbelt\",VA Loan,Close to shops\n"
    "1003,410000.00,4,3,0,2600,3,,1.5,17,,Cafe,Ln,Beaverton,97005,Heat Pump,Wooded,Owner Will "
    "Carry,\"Big lot, with a view\"\n";

// One header may feed several fields, which take the matching labels in turn: "Corner Lot, Level"
// gives Corner to lotDescriptionA and Level to lotDescriptionB, and three terms fill financing1 to
// financing3. "+" joins columns, so "Alberta" and "St" become one street name. Lot area has two
// sources: the first home has 5000 square feet, while the other two leave that column blank and
// are classed by their acres.
constexpr std::string_view ExampleMap =
    "# Kestrova's fields from the office's spreadsheet\n"
    "price = List Price\n"
    "area = ZIP + City\n"
    "bedrooms = Beds\n"
    "baths (full) = Full Baths\n"
    "baths (half) = Half Baths\n"
    "squareFeet = SqFt\n"
    "garageSize = Garage Spaces\n"
    "lotArea = Lot Size (sq ft)\n"
    "lotArea (acres) = Lot Acres\n"
    "numberOfAcres = Lot Acres\n"
    "streetNumber = St #\n"
    "streetPrefix = Dir\n"
    "streetName = Street + Suffix\n"
    "city = City\n"
    "heatType = Heating\n"
    "lotDescriptionA = Lot Features\n"
    "lotDescriptionB = Lot Features\n"
    "financing1 = Terms\n"
    "financing2 = Terms\n"
    "financing3 = Terms\n"
    "notes = Remarks\n";

// The area is mapped from ZIP and city together, and a line here may name either. The third home's
// ZIP, 97005, has no line, so its city decides: Beaverton gives label 150, stored as code 13.
constexpr std::string_view ExampleAreas =
    "# ZIP codes and cities to areas\n"
    "97211 = 142\n"
    "97214 = 143\n"
    "Beaverton = 150\n";

// What one home should read back as: shown fields by name, and the index record.
struct Expected {
    // Only the fields listed here are compared, so a home may leave out those of no interest to
    // its test. An empty text demands a blank field.
    std::vector<std::pair<HomeField, std::string>> shown;
    // Holds codes and classes where the home record holds text, so one value is checked in two
    // forms: 2.5 baths are "2.5" in the home record and class 4 here.
    database::IndexRecord index;
};

// Checks the homes from the first one on, in the order of the CSV's rows. It does not compare
// their number with the database's record count.
void ExpectHomes(const std::string& fileName, const std::vector<Expected>& homes) {
    ASSERT_TRUE(database::OpenListingFiles(fileName));
    for (std::size_t i = 0; i < homes.size(); ++i) {
        // Record 1 is not a home, so homes[0] is read from record 2. Home and index records share
        // the same number.
        const int record = static_cast<int>(i) + 2;
        database::HomeRecord home;
        database::IndexRecord index;
        ASSERT_TRUE(database::ReadHomeRecord(record, home));
        ASSERT_TRUE(database::ReadIndexRecord(record, index));
        for (const auto& [field, text] : homes[i].shown) {
            // The layouts are indexed by the HomeField value, so the two must stay in the same
            // order. Here the layout only supplies the field's name for a failure message.
            const database::FieldLayout& layout =
                database::HomeFieldLayouts[static_cast<int>(field)];
            // Fields have a fixed width and are padded with blanks. Both ends are trimmed, so the
            // comparison does not depend on which side a field is padded.
            std::string stored(home.Field(field));
            while (!stored.empty() && stored.back() == ' ') stored.pop_back();
            while (!stored.empty() && stored.front() == ' ') stored.erase(0, 1);
            EXPECT_EQ(stored, text) << "record " << record << " " << layout.name;
        }
        const database::IndexRecord& want = homes[i].index;
        EXPECT_EQ(index.price, want.price) << record;
        EXPECT_EQ(index.area, want.area) << record;
        EXPECT_EQ(index.bedrooms, want.bedrooms) << record;
        EXPECT_EQ(index.baths, want.baths) << record;
        EXPECT_EQ(index.squareFeet, want.squareFeet) << record;
        EXPECT_EQ(index.garageSize, want.garageSize) << record;
        EXPECT_EQ(index.lotSize, want.lotSize) << record;
        EXPECT_EQ(index.lotDescriptionA, want.lotDescriptionA) << record;
        EXPECT_EQ(index.lotDescriptionB, want.lotDescriptionB) << record;
        EXPECT_EQ(index.heatType, want.heatType) << record;
        EXPECT_EQ(index.financing1, want.financing1) << record;
        EXPECT_EQ(index.financing2, want.financing2) << record;
        EXPECT_EQ(index.financing3, want.financing3) << record;
        EXPECT_EQ(index.financing4, want.financing4) << record;
    }
    database::CloseListingFiles();
}

// The arguments from lotSize on, and also area and baths, are index codes and not the amounts in
// the CSV. The first home's call has area 5 for label 142, baths 4 for 2.5 and lot size 1 for 5000
// square feet. Zero stands for a value that matched no label or was not given. financing4 keeps
// the record's own default, since no home here gives more than three terms.
database::IndexRecord Index(int price, int area, int bedrooms, float baths, int squareFeet,
                            int garage, int lotSize, int lotA, int lotB, int heat, int f1, int f2,
                            int f3) {
    database::IndexRecord index;
    index.price = price;
    index.area = static_cast<std::int16_t>(area);
    index.bedrooms = static_cast<std::int16_t>(bedrooms);
    index.baths = baths;
    index.squareFeet = static_cast<std::int16_t>(squareFeet);
    index.garageSize = static_cast<std::int16_t>(garage);
    index.lotSize = static_cast<std::int16_t>(lotSize);
    index.lotDescriptionA = static_cast<std::int16_t>(lotA);
    index.lotDescriptionB = static_cast<std::int16_t>(lotB);
    index.heatType = static_cast<std::int16_t>(heat);
    index.financing1 = static_cast<std::int16_t>(f1);
    index.financing2 = static_cast<std::int16_t>(f2);
    index.financing3 = static_cast<std::int16_t>(f3);
    return index;
}

TEST(ColumnMapTest, TheManualsExampleBuildsFieldByField) {
    testsupport::ScratchDirectory scratch;
    testsupport::WriteBytes("listings.csv", ExampleCsv);
    testsupport::WriteBytes("listings.map", ExampleMap);
    testsupport::WriteBytes("areas.txt", ExampleAreas);
    const ToolRun run =
        RunTool({"build", "listings.csv", "--name", "OFFICE", "--description", "From the office",
                 "--columns", "listings.map", "--areas", "areas.txt"});
    ASSERT_EQ(run.status, ExitSuccess) << run.err;
    EXPECT_EQ(run.out, "OFFICE: 3 homes written to OFFICE.HMS and OFFICE.DAT\n");
    // Texts without a label are reported but do not fail the build. The home is still written,
    // with 0 for that value: the second home gets heat type 0 for "Radiant" and lotDescriptionB 0
    // for "Greenbelt", while its "Cul-De-Sac" is still found as Culdsac, code 3.
    EXPECT_EQ(run.err,
              "1 home had a heating text that matched no heat label: 'Radiant' 1\n"
              "1 home had a lot feature that matched no lot-description label: 'Greenbelt' 1\n");
    // Codes: areas 142 = 5, 143 = 6, 150 = 13; lot descriptions Corner 2, Culdsac 3, Level 7,
    // Wooded 15; heat Elect 1, Gas 2; financing Cash 4, Conv 6, FHA 7, Owner 10, VA 13; lot
    // size classes 1 (to 5,000 sq ft), 3 (to 20,000), 5 (to 3 acres); baths classes 2.5 = 4,
    // 1 = 1, 3 = 5.
    ExpectHomes("OFFICE.HMS",
                {
                    {{{HomeField::price, "325000"},
                      {HomeField::streetNumber, "4410"},
                      {HomeField::streetPrefix, "NE"},
                      {HomeField::streetName, "Alberta St"},
                      {HomeField::city, "Portland"},
                      {HomeField::bedrooms, "3"},
                      {HomeField::baths, "2.5"},
                      {HomeField::squareFeet, "1850"},
                      {HomeField::garageSize, "2"},
                      {HomeField::lotDescriptionA, "Corner"},
                      {HomeField::lotDescriptionB, "Level"},
                      {HomeField::numberOfAcres, ""},
                      {HomeField::notes1, "Bright bungalow with a big porch and a garden"}},
                     Index(325000, 5, 3, 4, 1850, 2, 1, 2, 7, 2, 4, 6, 7)},
                    {{{HomeField::price, "289000"},
                      {HomeField::streetName, "Belmont St"},
                      {HomeField::baths, "1"},
                      {HomeField::lotDescriptionA, "Culdsac"},
                      {HomeField::lotDescriptionB, ""},
                      {HomeField::numberOfAcres, "0.25"}},
                     Index(289000, 6, 2, 1, 960, 1, 3, 3, 0, 0, 13, 0, 0)},
                    {{{HomeField::price, "410000"},
                      {HomeField::streetNumber, "17"},
                      {HomeField::streetName, "Cafe Ln"},
                      {HomeField::city, "Beaverton"},
                      {HomeField::baths, "3"},
                      {HomeField::numberOfAcres, "1.5"},
                      {HomeField::notes1, "Big lot, with a view"}},
                     Index(410000, 13, 4, 5, 2600, 3, 5, 15, 0, 1, 10, 0, 0)},
                });
    // Runs the checker over the finished pair as a second opinion, independent of the values
    // listed above.
    const ToolRun check = RunTool({"check", "OFFICE"});
    EXPECT_EQ(check.out, "Checking OFFICE.HMS and OFFICE.DAT\nOFFICE: no findings\n");
}

TEST(ColumnMapTest, TheListingExchangeStandardsNamesAreBuiltIn) {
    testsupport::ScratchDirectory scratch;
    // No BathroomsTotalDecimal, no LotSizeSquareFeet, no MLSAreaMajor: the built-in map uses
    // what is there. Columns it does not know are left alone.
    testsupport::WriteBytes(
        "reso.csv",
        "ListingKey,ListPrice,BedroomsTotal,BathroomsFull,BathroomsHalf,LivingArea,GarageSpaces,"
        "LotSizeAcres,StreetNumber,StreetDirPrefix,StreetName,StreetSuffix,City,PostalCode,"
        "YearBuilt,Heating,LotFeatures,ListingTerms,ElementarySchool,PublicRemarks\n"
        "A1,450000,4,2,2,2400,2,0.5,1200,NW,Flanders,St,Portland,97209,1912,\"Forced Air,Gas\","
        "\"Corner Lot,Trees\",\"Cash,Conventional\",Chapman Elementary School,\"" +
            std::string(70, 'a') + " " + std::string(70, 'b') + " end\"\n");
    // Label 149 becomes area code 12 in the index, in step with 141 as 4 and 142 as 5.
    testsupport::WriteBytes("areas.txt", "97209 = 149\n");
    // Here "reso" names the built-in map; no map file is written for this test.
    const ToolRun run = RunTool({"build", "reso.csv", "--name", "RESO", "--description", "x",
                                 "--columns", "reso", "--areas", "areas.txt"});
    ASSERT_EQ(run.status, ExitSuccess) << run.err;
    // The school's name is cut in the middle of a word to the field's 15 characters, "Chapman
    // Element". Cutting is reported but does not fail the build. Columns the map does not know,
    // such as ListingKey, cause no message.
    EXPECT_EQ(run.err,
              "1 home had a text longer than its field that was cut to fit: 'gradeSchool' 1\n");
    // Two full and two half baths make 3, which is class 5. Half an acre is 21,780 square feet,
    // just over the 20,000 of class 3, so the lot is class 4. The remarks break between words: the
    // two runs of 70 letters get a notes field each, and "end" moves to the third because it would
    // make the second 74 characters long.
    ExpectHomes("RESO.HMS", {{{{HomeField::price, "450000"},
                               {HomeField::streetNumber, "1200"},
                               {HomeField::streetPrefix, "NW"},
                               {HomeField::streetName, "Flanders St"},
                               {HomeField::city, "Portland"},
                               {HomeField::yearBuilt, "1912"},
                               {HomeField::baths, "3"},
                               {HomeField::numberOfAcres, "0.5"},
                               {HomeField::gradeSchool, "Chapman Element"},
                               {HomeField::lotDescriptionA, "Corner"},
                               {HomeField::lotDescriptionB, "Trees"},
                               {HomeField::notes1, std::string(70, 'a')},
                               {HomeField::notes2, std::string(70, 'b')},
                               {HomeField::notes3, "end"}},
                              Index(450000, 12, 4, 5, 2400, 2, 4, 2, 12, 2, 4, 6, 0)}});
    EXPECT_EQ(RunTool({"check", "RESO"}).out,
              "Checking RESO.HMS and RESO.DAT\nRESO: no findings\n");
}

TEST(ColumnMapTest, MistakesInMapsAndAreasFilesAreRefusedWithTheirLine) {
    const struct {
        std::string map;
        std::string areas;
        std::string message;
    } cases[] = {
        {"price = List Price\narea = ZIP\ncolour = Paint\n", "",
         "homes.map line 3: \"colour\" is not a field (the manual lists them)"},
        {"price = List Price\narea = ZIP\nbaths = Full Baths\nbaths = Baths\n", "",
         "homes.map line 4: baths is mapped twice (also line 3)"},
        {"price = List Price\n\n# a comment\narea = Postal Code\n", "",
         "homes.map line 4: no column \"Postal Code\" in homes.csv"},
        {"price = list price\narea = ZIP\n", "",
         "homes.map line 1: no column \"list price\" in homes.csv; did you mean \"List Price\"?"},
        {"price = List Price\narea ZIP\n", "",
         "homes.map line 2: no \"=\": each line is \"field = header\""},
        {"price = List Price\narea = ZIP\nsquareFeet (acres) = Acres\n", "",
         "homes.map line 3: \"squareFeet (acres)\" is not a part of a field (baths takes (full) "
         "and (half), lotArea (acres))"},
        {"price = List Price + Beds\narea = ZIP\n", "",
         "homes.map line 1: price takes one header only"},
        {"area = ZIP\n", "", "homes.map: price is not mapped; price and area are required"},
        {"price = List Price\narea = ZIP\n", "97211 = 142\n97211 = 143\n",
         "areas.txt line 2: \"97211\" is given twice (also line 1)"},
        {"price = List Price\narea = ZIP\n", "97211 = Northeast\n",
         "areas.txt line 1: \"Northeast\" is not an area label"},
        {"price = List Price\narea = ZIP\n", "97299 = 142\n",
         "homes.csv: 1 home had an area text that matched no area label and no line of the areas "
         "file: '97211' 1; every home needs an area"},
    };
    for (const auto& c : cases) {
        // A new directory for each case, so a NORTH.HMS found below could only come from this
        // case's build.
        testsupport::ScratchDirectory scratch;
        testsupport::WriteBytes("homes.csv", "List Price,ZIP,Beds\n90000,97211,3\n");
        testsupport::WriteBytes("homes.map", c.map);
        std::vector<std::string> arguments{"build",         "homes.csv", "--name",    "NORTH",
                                           "--description", "x",         "--columns", "homes.map"};
        // An empty `areas` means that the build runs without --areas, not with an empty file.
        if (!c.areas.empty()) {
            testsupport::WriteBytes("areas.txt", c.areas);
            arguments.insert(arguments.end(), {"--areas", "areas.txt"});
        }
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, ExitDataError) << c.message;
        // The whole output is compared, so a second message or a warning beside the expected one
        // fails the case too.
        EXPECT_EQ(run.err, c.message + "\nkestrova-mkdb: nothing written\n");
        EXPECT_FALSE(std::filesystem::exists("NORTH.HMS")) << c.message;
    }
}

// Each kind of mapped field refuses the values it cannot store, naming the row and the header.
TEST(ColumnMapTest, ValuesAMappedFieldCannotStoreAreRefusedWithTheirHeader) {
    const struct {
        std::string row;
        std::string message;
    } cases[] = {
        {",142,3,2,1,Gas",
         "homes.csv line 2, column 1 (List Price): blank, but every home needs one"},
        {"$12.50,142,3,2,1,Gas",
         "homes.csv line 2, column 1 (List Price): \"$12.50\" is not a whole number"},
        {"10000000,142,3,2,1,Gas",
         "homes.csv line 2, column 1 (List Price): \"10000000\" does not fit its field: at most "
         "9999999"},
        {"90000,142,100,2,1,Gas",
         "homes.csv line 2, column 3 (Beds): \"100\" does not fit its field: at most 99"},
        {"90000,142,3,many,1,Gas", "homes.csv line 2, column 4 (Baths): \"many\" is not a number"},
        {"90000,142,3,2,2000000000,Gas",
         "homes.csv line 2, column 5 (Acres): \"2000000000\" is not a number"},
        {"90000,,3,2,1,Gas", "homes.csv line 2, column 2 (ZIP): blank, but every home needs one"},
        {"90000,142,3,2,1,Ca\xff",
         "homes.csv line 2, column 6 (Heat): not UTF-8 text; save the file as UTF-8"},
        {std::string(5000, '1') + ",142,3,2,1,Gas",
         "homes.csv line 2, column 1 (List Price): "
         "\"111111111111111111111111111111111111111111111111111111111111\u2026\" is far too long "
         "for its field"},
    };
    for (const auto& c : cases) {
        testsupport::ScratchDirectory scratch;
        // The ZIP column holds an area label such as 142 directly, so these builds need no areas
        // file.
        testsupport::WriteBytes("homes.csv",
                                "List Price,ZIP,Beds,Baths,Acres,Heat\n" + c.row + "\n");
        testsupport::WriteBytes("homes.map",
                                "price = List Price\narea = ZIP\nbedrooms = Beds\nbaths = Baths\n"
                                "lotArea (acres) = Acres\nheatType = Heat\n");
        const ToolRun run = RunTool({"build", "homes.csv", "--name", "NORTH", "--description", "x",
                                     "--columns", "homes.map"});
        EXPECT_EQ(run.status, ExitDataError) << c.message;
        EXPECT_EQ(run.err, c.message + "\nkestrova-mkdb: nothing written\n");
        EXPECT_FALSE(std::filesystem::exists("NORTH.HMS")) << c.message;
    }
}

TEST(ColumnMapTest, HeatingTextsGiveHeatLabelsByKeywords) {
    // The fuel decides, not the way the heat is spread: "Boiler, Gas" is Gas, while "Boiler" or
    // "Forced Air" alone gives no label. Some words go before others wherever they stand: "LP Gas"
    // is Propane and not Gas, and "Solar, Gas" is Solar. A heat pump or a baseboard counts as
    // electric. A label itself is accepted in any case, as "elect" shows. An empty label here is
    // what a build reports as unmatched.
    const struct {
        std::string_view text;
        std::string_view label;
    } cases[] = {
        {"Forced Air, Natural Gas", "Gas"},
        {"Boiler, Gas", "Gas"},
        {"Boiler", ""},
        {"Oil, Forced Air", "Oil"},
        {"Heat Pump", "Elect"},
        {"Baseboard", "Elect"},
        {"Electric", "Elect"},
        {"LP Gas", "Propane"},
        {"Propane", "Propane"},
        {"Wood Stove", "Wood"},
        {"Pellet Stove", "Wood"},
        {"Solar, Gas", "Solar"},
        {"None", "None"},
        {"elect", "Elect"},
        {"Radiant", ""},
        {"Geothermal", ""},
        {"Other", "Other"},
        {"Forced Air", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(HeatLabelFor(c.text), c.label) << c.text;
}

TEST(ColumnMapTest, ValuesThatMatchNoLabelAreCountedOncePerValue) {
    testsupport::ScratchDirectory scratch;
    std::string csv = "Price,Area,Heating\n";
    // 200 and 112 homes have no heat label, which makes the 312 of the message; the 5 with gas are
    // left out of it. All 317 are written. The summary has one entry for each distinct text, so
    // its length does not grow with the number of homes.
    for (int i = 0; i < 200; ++i) csv += "90000,141,Radiant\n";
    for (int i = 0; i < 112; ++i) csv += "90000,141,Geothermal\n";
    for (int i = 0; i < 5; ++i) csv += "90000,141,\"Forced Air, Gas\"\n";
    testsupport::WriteBytes("homes.csv", csv);
    testsupport::WriteBytes("homes.map", "price = Price\narea = Area\nheatType = Heating\n");
    const ToolRun run = RunTool(
        {"build", "homes.csv", "--name", "NORTH", "--description", "x", "--columns", "homes.map"});
    ASSERT_EQ(run.status, ExitSuccess) << run.err;
    EXPECT_EQ(run.err,
              "312 homes had a heating text that matched no heat label: 'Radiant' 200, "
              "'Geothermal' 112\n");
    EXPECT_EQ(run.out, "NORTH: 317 homes written to NORTH.HMS and NORTH.DAT\n");
}

TEST(ColumnMapTest, AnAreasFileAlsoServesTheBuildersOwnColumns) {
    testsupport::ScratchDirectory scratch;
    // Three ways to give an area without a column map: a name from the areas file in another case,
    // a ZIP from it, and a plain label, which needs no line there.
    testsupport::WriteBytes("homes.csv", "price,area\n90000,Portland\n95000,97211\n99000,141\n");
    testsupport::WriteBytes("areas.txt", "portland = 141\n97211=142\n");
    const ToolRun run = RunTool(
        {"build", "homes.csv", "--name", "NORTH", "--description", "x", "--areas", "areas.txt"});
    ASSERT_EQ(run.status, ExitSuccess) << run.err;
    const std::string index = testsupport::ReadBytes("NORTH.DAT");
    const int areas[] = {4, 5, 4};  // 141, 142, 141
    // Index records are 32 bytes long and the first is not a home, so home i starts at byte (i +
    // 1) * 32: the first home at 32, the second at 64.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(database::UnpackIndexRecord(index.data() + (i + 1) * 32).area, areas[i]) << i;

    testsupport::WriteBytes("homes.csv", "price,area\n90000,Gresham\n");
    // --force is needed because the build above left a NORTH in place. Without a column map the
    // unmatched area is reported by row and column, not in the summary that mapped columns get.
    const ToolRun refused = RunTool({"build", "homes.csv", "--name", "NORTH", "--description", "x",
                                     "--areas", "areas.txt", "--force"});
    EXPECT_EQ(refused.status, ExitDataError);
    EXPECT_NE(refused.err.find("homes.csv line 2, column 2 (area): \"Gresham\" is not one of its "
                               "labels"),
              std::string::npos)
        << refused.err;
}

TEST(ColumnMapTest, MapAndAreasFilesSavedWithAByteOrderMarkReadAsWithout) {
    testsupport::ScratchDirectory scratch;
    // The CSV carries a byte order mark in both builds. If the mark were kept as part of the first
    // header, neither map would find its column "Price".
    testsupport::WriteBytes("homes.csv", "\xEF\xBB\xBFPrice,Town\n90000,Portland\n95000,97211\n");
    testsupport::WriteBytes("plain.map", "price = Price\narea = Town\n");
    testsupport::WriteBytes("plain.txt", "portland = 141\n97211 = 142\n");
    // The mark stands right before the first name of each file, where it would do harm if it were
    // kept: the map's first field would not be "price", and the first areas line would not match
    // Portland.
    testsupport::WriteBytes("marked.map", "\xEF\xBB\xBFprice = Price\narea = Town\n");
    testsupport::WriteBytes("marked.txt", "\xEF\xBB\xBFportland = 141\n97211 = 142\n");
    // Both builds read the same homes.csv and differ only in the database's name and in which pair
    // of map and areas files they use.
    const auto build = [](const std::string& name, const std::string& files) {
        return RunTool({"build", "homes.csv", "--name", name, "--description", "x", "--columns",
                        files + ".map", "--areas", files + ".txt"});
    };
    const ToolRun plain = build("PLAIN", "plain");
    const ToolRun marked = build("MARKED", "marked");
    EXPECT_EQ(plain.status, ExitSuccess) << plain.err;
    EXPECT_EQ(marked.status, ExitSuccess) << marked.err;
    EXPECT_EQ(marked.err, "");
    EXPECT_EQ(marked.out, "MARKED: 2 homes written to MARKED.HMS and MARKED.DAT\n");
    // The two databases have different names, so this equality also requires that nothing
    // depending on the name is stored in either file.
    EXPECT_EQ(testsupport::ReadBytes("MARKED.DAT"), testsupport::ReadBytes("PLAIN.DAT"));
    EXPECT_EQ(testsupport::ReadBytes("MARKED.HMS"), testsupport::ReadBytes("PLAIN.HMS"));
}

}  // namespace
}  // namespace mkdb
