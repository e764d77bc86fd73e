// Tests of the listing feed's JSON reader: the same homes as a CSV file of the same values, the
// layouts a feed is saved in, what is refused (with where), and one page checked as it arrives.
#ifdef KESTROVA_FEEDS

#include "mkdb/json_listings.h"

#include <gtest/gtest.h>

#include "mkdb/column_map.h"

namespace mkdb {
namespace {

// What one reading gave: the homes as they were handed over one by one, and the report returned at
// the end. Homes can be present beside errors, so a test has to look at both.
struct Read {
    std::vector<ListingHome> homes;
    ListingReport report;
};

Read ReadJson(std::string_view text, SourceOrigin origin = SourceOrigin::File) {
    const ColumnMap map = ResoColumnMap();
    ReadOptions options;
    options.map = &map;
    Read read;
    read.report = ReadJsonListings(
        {"feed.json", TextSource(text), origin},
        [&](ListingHome&& home) { read.homes.push_back(std::move(home)); }, options);
    return read;
}

// Prices stand in for whole homes: the tests give each record its own price, so this list shows
// which records arrived and in what order.
std::vector<std::int32_t> Prices(const Read& read) {
    std::vector<std::int32_t> prices;
    for (const ListingHome& home : read.homes) prices.push_back(home.index.price);
    return prices;
}

// Both readers get the same values in their own notation, and the CSV result is the standard for
// the JSON one. A JSON list matches a cell joined with ", " (["Forced Air","Natural Gas"] against
// "Forced Air, Natural Gas"), while null and an empty list match an empty cell. Media has no CSV
// column and must change nothing.
TEST(JsonListings, RecordsMakeTheHomesTheirCsvRowsMake) {
    const std::string_view json =
        R"({"@odata.context":"$metadata#Property","value":[)"
        R"({"ListPrice":325000.00,"MLSAreaMajor":"141","City":"Portland","BedroomsTotal":3,)"
        R"("BathroomsFull":2,"BathroomsHalf":1,"LivingArea":1850,"LotSizeAcres":0.25,)"
        R"("StreetNumber":"4410","StreetDirPrefix":"NE","StreetName":"Alberta","StreetSuffix":"St",)"
        R"("Heating":["Forced Air","Natural Gas"],"LotFeatures":["Corner Lot","Level"],)"
        R"("ListingTerms":"Cash, Conventional, FHA","YearBuilt":1925,)"
        R"("PublicRemarks":"Bright bungalow\nwith a porch","Media":[{"MediaURL":"x"}]},)"
        R"({"ListPrice":2.89e5,"MLSAreaMajor":null,"PostalCode":"97214","City":"Portland",)"
        R"("Heating":"Radiant","LotFeatures":[]}]})";
    const std::string_view csv =
        "ListPrice,MLSAreaMajor,City,BedroomsTotal,BathroomsFull,BathroomsHalf,LivingArea,"
        "LotSizeAcres,StreetNumber,StreetDirPrefix,StreetName,StreetSuffix,Heating,LotFeatures,"
        "ListingTerms,YearBuilt,PublicRemarks,PostalCode\n"
        "325000.00,141,Portland,3,2,1,1850,0.25,4410,NE,Alberta,St,\"Forced Air, Natural Gas\","
        "\"Corner Lot, Level\",\"Cash, Conventional, FHA\",1925,\"Bright bungalow\nwith a "
        "porch\",\n"
        "289000,,Portland,,,,,,,,,,Radiant,,,,,97214\n";
    const ColumnMap map = ResoColumnMap();
    AreaTable areas;
    // The second home has a null MLSAreaMajor, so its area has to come from this line through its
    // postal code 97214; a home left without an area would be an error.
    areas.labels["97214"] = "142";
    ReadOptions options;
    options.map = &map;
    options.areas = &areas;
    const CsvListings fromCsv = ReadCsvListings("feed.csv", csv, options);
    std::vector<ListingHome> fromJson;
    const ListingReport report = ReadJsonListings(
        {"feed.json", TextSource(json)},
        [&](ListingHome&& home) { fromJson.push_back(std::move(home)); }, options);

    EXPECT_EQ(report.errors, std::vector<std::string>{});
    EXPECT_EQ(report.summary, fromCsv.summary);
    // Pins the text itself as well, since two empty summaries would also be equal. "Radiant" is
    // there to cause this line.
    EXPECT_EQ(report.summary,
              std::vector<std::string>{"1 home had a heating text that matched no heat label: "
                                       "'Radiant' 1"});
    // The sizes are asserted first because the loop and the checks after it index both lists.
    ASSERT_EQ(fromJson.size(), 2u);
    ASSERT_EQ(fromCsv.homes.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(fromJson[i].fields, fromCsv.homes[i].fields) << "home " << i;
        EXPECT_EQ(fromJson[i].index.price, fromCsv.homes[i].index.price);
        EXPECT_EQ(fromJson[i].index.area, fromCsv.homes[i].index.area);
        EXPECT_EQ(fromJson[i].index.heatType, fromCsv.homes[i].index.heatType);
        EXPECT_EQ(fromJson[i].index.baths, fromCsv.homes[i].index.baths);
        EXPECT_EQ(fromJson[i].index.lotSize, fromCsv.homes[i].index.lotSize);
        EXPECT_EQ(fromJson[i].index.lotDescriptionA, fromCsv.homes[i].index.lotDescriptionA);
        EXPECT_EQ(fromJson[i].index.financing2, fromCsv.homes[i].index.financing2);
    }
    // Fixed values catch a mistake both readers share: name and suffix are joined, 2 full and 1
    // half bath become "2.5", and 2.89e5 is read as the whole number 289000.
    EXPECT_EQ(fromJson[0][database::HomeField::streetName], "Alberta St");
    EXPECT_EQ(fromJson[0][database::HomeField::baths], "2.5");
    EXPECT_EQ(fromJson[1].index.price, 289000);
}

struct LayoutCase {
    const char* name;
    std::string_view text;
};

// Each text holds the same two records, priced 1 and 2, so one expectation serves them all. The
// last one mixes a page and a bare record with nothing between them, and its link comes before the
// records, so the reader can't rely on the order of names in a page.
constexpr LayoutCase Layouts[] = {
    {"OnePage", R"({"value":[{"ListPrice":1,"City":"141"},{"ListPrice":2,"City":"141"}]})"},
    {"TwoPagesOneAfterTheOther",
     "{\"value\":[{\"ListPrice\":1,\"City\":\"141\"}],\"@odata.nextLink\":\"p2\"}\n"
     "{\"value\":[{\"ListPrice\":2,\"City\":\"141\"}]}"},
    {"JsonLines", "{\"ListPrice\":1,\"City\":\"141\"}\r\n{\"ListPrice\":2,\"City\":\"141\"}\r\n"},
    {"ArrayOfRecords", R"([{"ListPrice":1,"City":"141"},{"ListPrice":2,"City":"141"}])"},
    {"ByteOrderMarkAndBlankLines",
     "\xEF\xBB\xBF\n\n{\"ListPrice\":1,\"City\":\"141\"}\n\n{\"ListPrice\":2,\"City\":\"141\"}"},
    {"PageLinkBeforeItsRecords",
     R"({"@odata.nextLink":"p2","value":[{"ListPrice":1,"City":"141"}]}{"ListPrice":2,"City":"141"})"},
};

class JsonLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(JsonLayouts, GiveTheSameHomes) {
    const Read read = ReadJson(GetParam().text);
    // Comparing with an empty list, rather than asking whether it is empty, prints the errors when
    // the test fails.
    EXPECT_EQ(read.report.errors, std::vector<std::string>{});
    EXPECT_EQ(Prices(read), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(read.report.homes, 2);
}

// The case's name becomes part of the test's name, so it must be unique in the table and made of
// letters and digits, without spaces.
INSTANTIATE_TEST_SUITE_P(Feeds, JsonLayouts, testing::ValuesIn(Layouts),
                         [](const auto& info) { return std::string(info.param.name); });

// The text is a std::string, unlike in LayoutCase, because some cases are built at run time by
// repeating a character or appending a NUL.
struct RefusalCase {
    const char* name;
    std::string text;
    std::string error;
};

const RefusalCase Refusals[] = {
    {"NotJson", "{\"value\":[{\"ListPrice\":1,}]}",
     "feed.json line 1: not JSON: Missing a name for object member."},
    {"EndsInsideARecord", "{\"value\":[\n{\"ListPrice\":1,\n",
     "feed.json line 3: not JSON: Missing a name for object member."},
    {"EntryNotARecord", "{\"value\":[{\"ListPrice\":1,\"City\":\"141\"},7]}",
     "feed.json line 1: an entry of the list of records is not a record"},
    {"RootNotARecord", "\"just a text\"",
     "feed.json line 1: a value that is neither a page of records nor a record"},
    {"NestedTooDeep", std::string(65, '[') + std::string(65, ']'),
     "feed.json line 1: values nested more than 64 deep"},
    {"RecordPastAMebibyte",
     "{\"value\":[{\"PublicRemarks\":\"" + std::string(1100000, 'a') + "\"}]}",
     "feed.json line 1: a record longer than 1 MiB"},
    {"NulByte", std::string("{\"ListPrice\":1,\"City\":\"141\"}\n") + '\0',
     "feed.json line 2: a NUL byte, which JSON text never holds"},
    {"ServiceError", R"({"error":{"code":"500","message":"query timed out"}})",
     "feed.json line 1: the service reports an error: query timed out"},
    {"BadValue", "{\"ListPrice\":1,\"City\":\"141\"}\n{\"ListPrice\":\"call\",\"City\":\"141\"}",
     "feed.json record 2 (line 2), ListPrice: \"call\" is not a whole number"},
    {"NotUtf8", "{\"ListPrice\":1,\"City\":\"\xC3\x28\"}",
     "feed.json line 1: not JSON: Invalid encoding in string."},
    {"PriceGivenTwice",
     "{\"ListPrice\":1,\"City\":\"141\"}\n{\"ListPrice\":150000,\"City\":\"141\",\"ListPrice\":2}",
     "feed.json record 2 (line 2), ListPrice: given twice in the record (a record gives each "
     "name once)"},
    {"CityGivenTwice",
     "{\"value\":[\n{\"ListPrice\":1,\"City\":\"Port\",\n\"Media\":[],\"City\":\"land\"}]}",
     "feed.json record 1 (line 2), City: given twice in the record (a record gives each name "
     "once)"},
};

class JsonRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(JsonRefusals, NameWhereAndWhy) {
    const Read read = ReadJson(GetParam().text);
    // Stops the test here when nothing was refused, because front() of an empty list is undefined.
    // Errors after the first are not compared.
    ASSERT_FALSE(read.report.errors.empty());
    EXPECT_EQ(read.report.errors.front(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Feeds, JsonRefusals, testing::ValuesIn(Refusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Pages count from 1 and records start again at 1 on each page, so the price -3 is page 2 record 2
// although it is the third record overall. A bad record doesn't end the reading: page 4 is still
// checked after the error on page 2. Unmatched areas are gathered into one line at the end, which
// names the feed and no page.
TEST(JsonListings, FeedRecordsAreNamedByPage) {
    const Read read = ReadJson(
        "{\"value\":[{\"ListPrice\":1,\"City\":\"141\"}]}\n"
        "{\"value\":[{\"ListPrice\":2,\"City\":\"141\"},{\"ListPrice\":-3,\"City\":\"141\"}]}\n"
        "{\"value\":[{\"ListPrice\":4,\"City\":\"Nowhere\"}]}\n"
        "{\"value\":[{\"ListPrice\":5,\"City\":\"141\",\"Heating\":[\"Gas\"],\"Heating\":\"Oil\"}]}"
        "\n",
        SourceOrigin::Feed);
    EXPECT_EQ(read.report.errors,
              (std::vector<std::string>{
                  "page 2 record 2, ListPrice: \"-3\" is not a whole number",
                  "page 4 record 1, Heating: given twice in the record (a record gives each name "
                  "once)",
                  "feed.json: 1 home had an area text that matched no area label and no line of "
                  "the areas file: 'Nowhere' 1; every home needs an area"}));
}

TEST(JsonListings, MoreHomesThanADatabaseHoldsStopTheReading) {
    std::string lines;
    for (int i = 0; i < MostHomes + 2; ++i) lines += "{\"ListPrice\":5,\"City\":\"141\"}\n";
    const Read read = ReadJson(lines);
    EXPECT_EQ(read.report.errors,
              std::vector<std::string>{"feed.json record 32767 (line 32767): more than 32,766 "
                                       "homes, the most a database can hold; nothing written"});
}

// An empty problem means the page is good; records and nextLink are compared in that case alone.
struct PageCase {
    const char* name;
    std::string_view page;
    long long records;
    std::string_view nextLink;
    std::string_view problem;
};

// The count covers the entries of "value" and not what is nested in them: {"a":{"b":1}} is one
// record. An empty list is a good page with 0 records, whereas a body of nothing but white space
// is a problem.
constexpr PageCase Pages[] = {
    {"RecordsAndALink",
     R"({"value":[{"a":1},{"b":[1,2]}],"@odata.nextLink":"https://h/P?$skip=2"})", 2,
     "https://h/P?$skip=2", ""},
    {"LastPage", R"({"@odata.count":1,"value":[{"a":{"b":1}}]})", 1, "", ""},
    {"EmptyPage", R"({"value":[]})", 0, "", ""},
    {"Html", "<html>Down for maintenance</html>", 0, "", "line 1: not JSON: Invalid value."},
    {"Nothing", " \r\n", 0, "", "no JSON in it"},
};

class JsonPages : public testing::TestWithParam<PageCase> {};

TEST_P(JsonPages, AreCheckedAsTheyArrive) {
    const JsonPageCheck check = CheckJsonPage(GetParam().page);
    // The problem's text is compared first, with "" for none, so both an unexpected problem and
    // one that fails to appear are caught before the branch below.
    EXPECT_EQ(check.problem ? check.problem->text : "", GetParam().problem);
    if (check.problem) {
        EXPECT_EQ(check.problem->kind, platform::ProblemKind::BadData);
    } else {
        EXPECT_EQ(check.records, GetParam().records);
        EXPECT_EQ(check.nextLink, GetParam().nextLink);
    }
}

INSTANTIATE_TEST_SUITE_P(Feeds, JsonPages, testing::ValuesIn(Pages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mkdb

#endif
