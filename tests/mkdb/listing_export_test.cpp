// Tests of `kestrova-mkdb export`: export then build gives every sample database back byte
// for byte; a database written by hand with odd bytes outside its fields keeps its shown
// fields and index values; what a CSV cannot carry is reported, and the row is still written;
// texts a spreadsheet would run as formulas are guarded (or not, with --raw); the samples and a
// scrambled database export to the same bytes, and the same reports, as ever; --out replaces only
// a regular file.
#include "mkdb/listing_export.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "mkdb/csv_listings.h"
#include "mkdb/mkdb_commands.h"
#include "mkdb/sample_listings.h"
#include "support/home_record_fields.h"
#include "support/listing_fixture.h"
#include "support/mkdb_run.h"

namespace mkdb {
namespace {

namespace fs = std::filesystem;
using database::HomeField;
using database::HomeRecordLength;
using database::IndexRecordLength;

using testsupport::RunTool;
using testsupport::ToolRun;

// The text after "NAME: what: " in the export's summary.
std::string SummaryLine(const std::string& summary, const std::string& what) {
    const std::size_t at = summary.find(": " + what + ": ");
    if (at == std::string::npos) return "";
    const std::size_t start = at + what.size() + 4;
    return summary.substr(start, summary.find('\n', start) - start);
}

// Exports database `name` of `from` and builds it again into `to`; the export's run.
ToolRun ExportAndBuild(const std::string& name, const fs::path& from, const fs::path& to) {
    const std::string csv = (to / (name + ".csv")).string();
    const ToolRun exported = RunTool({"export", name, "--dir", from.string(), "--out", csv});
    EXPECT_EQ(exported.status, ExitSuccess) << exported.err;
    const ToolRun built = RunTool(
        {"build", csv, "--name", name, "--description", SummaryLine(exported.out, "description"),
         "--requested-by", SummaryLine(exported.out, "requested by"), "--out", to.string()});
    EXPECT_EQ(built.status, ExitSuccess) << built.err;
    return exported;
}

TEST(ListingExportTest, ExportThenBuildGivesEverySampleBackByteForByte) {
    testsupport::ScratchDirectory scratch;
    fs::create_directory(scratch / "samples");
    ASSERT_TRUE(WriteSampleDatabases((scratch / "samples").string()));
    fs::create_directory(scratch / "again");
    for (const SampleDatabase& sample : SampleDatabases) {
        const std::string name(sample.name);
        const ToolRun exported = ExportAndBuild(name, scratch / "samples", scratch / "again");
        EXPECT_EQ(exported.err, "") << name;
        EXPECT_EQ(exported.out.substr(0, exported.out.find('\n')),
                  name + ": " + std::to_string(sample.homes) + " homes exported to " +
                      (scratch / "again" / (name + ".csv")).string())
            << name;
        for (const char* extension : {".HMS", ".DAT"}) {
            EXPECT_EQ(testsupport::ReadBytes(scratch / "again" / (name + extension)),
                      testsupport::ReadBytes(scratch / "samples" / (name + extension)))
                << name << extension;
        }
    }
}

// A database from elsewhere: every byte outside the shown fields is a '#', a tab or a high
// byte, and the shown fields hold accented letters and box-drawing bytes.
std::string OddHomeRecord(int number) {
    std::string record(HomeRecordLength, '#');
    for (std::size_t i = 0; i < record.size(); i += 7) record[i] = i % 2 ? '\t' : '\xFE';
    for (const testsupport::HomeRecordField& layout : testsupport::HomeRecordFields)
        record.replace(layout.offset, layout.width, layout.width, ' ');
    const auto put = [&](HomeField field, std::string_view text, bool right = false) {
        const testsupport::HomeRecordField& layout =
            testsupport::HomeRecordFields[static_cast<int>(field)];
        record.replace(layout.offset + (right ? layout.width - text.size() : 0), text.size(), text);
    };
    put(HomeField::price, std::to_string(100000 + number), true);
    put(HomeField::streetName, "Caf\x82 \xC4\xC4 Lane");  // é and two box lines
    put(HomeField::city, "Salem");
    put(HomeField::bedrooms, "3", true);
    put(HomeField::baths, "2.5", true);
    put(HomeField::lotDescriptionA, "Corner");
    put(HomeField::notes1, "Quoted \"view\", with commas");
    return record;
}

database::IndexRecord OddIndexRecord(int number) {
    database::IndexRecord index;
    index.price = 100000 + number;
    index.area = 5;  // 142
    index.bedrooms = 3;
    index.baths = 4;            // class of 2.5
    index.lotSize = 3;          // up to 20,000 square feet
    index.lotDescriptionA = 2;  // Corner
    index.heatType = 2;         // Gas
    index.financing2 = 6;       // Conv
    return index;
}

TEST(ListingExportTest, ADatabaseFromElsewhereKeepsItsShownFieldsAndIndexValues) {
    testsupport::ScratchDirectory scratch;
    fs::create_directory(scratch / "from");
    fs::create_directory(scratch / "again");
    std::string homes = PackHeader({"Some Board", "From elsewhere", std::nullopt}, 3);
    std::string index(IndexRecordLength, '\0');
    for (int number = 1; number <= 3; ++number) {
        homes += OddHomeRecord(number);
        index += PackIndex(OddIndexRecord(number));
    }
    testsupport::WriteBytes(scratch / "from" / "ODD.HMS", homes);
    testsupport::WriteBytes(scratch / "from" / "ODD.DAT", index);

    const ToolRun exported = ExportAndBuild("ODD", scratch / "from", scratch / "again");
    EXPECT_EQ(exported.err, "");
    EXPECT_EQ(SummaryLine(exported.out, "description"), "From elsewhere");
    const std::string csv = testsupport::ReadBytes(scratch / "again" / "ODD.csv");
    EXPECT_NE(csv.find("\r\n,,,100001,,,Caf\xC3\xA9 \xE2\x94\x80\xE2\x94\x80 Lane,Salem,"),
              std::string::npos)
        << csv.substr(0, 900);
    EXPECT_NE(csv.find(",\"Quoted \"\"view\"\", with commas\","), std::string::npos);

    EXPECT_EQ(testsupport::ReadBytes(scratch / "again" / "ODD.DAT"), index);
    const std::string again = testsupport::ReadBytes(scratch / "again" / "ODD.HMS");
    ASSERT_EQ(again.size(), homes.size());
    for (int number = 2; number <= 4; ++number) {
        const std::string was = homes.substr((number - 1) * HomeRecordLength, HomeRecordLength);
        const std::string now = again.substr((number - 1) * HomeRecordLength, HomeRecordLength);
        std::string wasBlanked(HomeRecordLength, ' ');
        for (const testsupport::HomeRecordField& layout : testsupport::HomeRecordFields) {
            EXPECT_EQ(now.substr(layout.offset, layout.width),
                      was.substr(layout.offset, layout.width))
                << layout.name;
            wasBlanked.replace(layout.offset, layout.width,
                               was.substr(layout.offset, layout.width));
        }
        EXPECT_EQ(now, wasBlanked);  // the bytes outside the shown fields became blanks
    }
}

TEST(ListingExportTest, WhatACsvCannotCarryIsReportedAndTheRowStillWritten) {
    testsupport::ScratchDirectory scratch;
    std::string homes = PackHeader({"Some Board", "Mixed", std::nullopt}, 2);
    std::string index(IndexRecordLength, '\0');
    std::string shownOtherwise = OddHomeRecord(1);
    shownOtherwise.replace(14, 7, "$95,000");  // the price field
    homes += shownOtherwise + OddHomeRecord(2);
    database::IndexRecord searchedOtherwise = OddIndexRecord(2);
    searchedOtherwise.bedrooms = 4;  // shown as 3
    searchedOtherwise.baths = 2.5f;  // not a bath class
    index += PackIndex(OddIndexRecord(1)) + PackIndex(searchedOtherwise);
    testsupport::WriteBytes("MIXED.HMS", homes);
    testsupport::WriteBytes("MIXED.DAT", index);

    const ToolRun exported = RunTool({"export", "MIXED"});
    EXPECT_EQ(exported.status, ExitSuccess);
    EXPECT_EQ(exported.err,
              "kestrova-mkdb: record 2 cannot be exported exactly: price: \"$95,000\" is not a "
              "whole number (digits only, like 1250)\n"
              "kestrova-mkdb: record 3 cannot be exported exactly: bedrooms searched as 4 would "
              "come back as 3\n"
              "kestrova-mkdb: record 3 cannot be exported exactly: baths searched as 2.5 would "
              "come back as 4\n"
              "MIXED: 2 homes exported\n"
              "MIXED: description: Mixed\n"
              "MIXED: requested by: Some Board\n");
    // Standard output holds the header row and both rows.
    EXPECT_EQ(std::count(exported.out.begin(), exported.out.end(), '\n'), 3);
    EXPECT_NE(exported.out.find("\r\n,,,\"$95,000\","), std::string::npos) << exported.out;

    testsupport::WriteBytes("MIXED.csv", "kept");
    const ToolRun refused = RunTool({"export", "MIXED", "--out", "MIXED.csv"});
    EXPECT_EQ(refused.status, ExitDataError);
    EXPECT_EQ(refused.err,
              "kestrova-mkdb: MIXED.csv already exists; add --force to replace it (nothing "
              "written)\n");
    EXPECT_EQ(testsupport::ReadBytes("MIXED.csv"), "kept");
}

// Sample homes whose texts begin as formulas do, in the home file and in the header.
std::vector<ListingHome> FormulaHomes() {
    std::vector<ListingHome> homes = MakeSampleHomes(SampleDatabases[0]);
    homes.resize(2);
    ListingHome& home = homes[0];
    home[HomeField::streetName] = "=1+1";
    home[HomeField::city] = "+Plus";
    home[HomeField::notes1] = "-dash";
    home[HomeField::notes2] = "@SUM(A1)";
    home[HomeField::notes3] = "=HYPERLINK(\"x\")";
    home[HomeField::notes4] = "'quoted";
    home[HomeField::propertyTaxes] = "=2+3";    // a right-aligned field, but not a number
    home[HomeField::propertyZoning] = "-1500";  // a number, in a text field
    // A tab or a carriage return in a home field is a character of the PC set, exported as such.
    homes[1][HomeField::streetName] = "\tTab";
    return homes;
}

TEST(ListingExportTest, TextsThatLookLikeFormulasAreGuardedAndBuildTakesTheGuardOff) {
    testsupport::ScratchDirectory scratch;
    fs::create_directory(scratch / "from");
    fs::create_directory(scratch / "again");
    testsupport::WriteDatabase(scratch / "from", "FORMULA", FormulaHomes(),
                               SampleHeader(SampleDatabases[0]));

    const ToolRun exported = ExportAndBuild("FORMULA", scratch / "from", scratch / "again");
    EXPECT_EQ(exported.err, "");
    const std::string csv = testsupport::ReadBytes(scratch / "again" / "FORMULA.csv");
    for (std::string_view field :
         {",'=1+1,'+Plus,", ",'-dash,'@SUM(A1),\"'=HYPERLINK(\"\"x\"\")\",''quoted,",
          ",'=2+3,-1500,", ",N,\xE2\x97\x8BTab,Portland,"}) {
        EXPECT_NE(csv.find(field), std::string::npos) << field << "\n" << csv;
    }
    for (const char* extension : {".HMS", ".DAT"}) {
        EXPECT_EQ(testsupport::ReadBytes(scratch / "again" / ("FORMULA" + std::string(extension))),
                  testsupport::ReadBytes(scratch / "from" / ("FORMULA" + std::string(extension))))
            << extension;
    }

    const ToolRun raw =
        RunTool({"export", "FORMULA", "--dir", (scratch / "from").string(), "--raw"});
    EXPECT_EQ(raw.status, ExitSuccess) << raw.err;
    for (std::string_view field :
         {",=1+1,+Plus,", ",-dash,@SUM(A1),\"=HYPERLINK(\"\"x\"\")\",'quoted,", ",=2+3,-1500,",
          ",N,\xE2\x97\x8BTab,Portland,"}) {
        EXPECT_NE(raw.out.find(field), std::string::npos) << field << "\n" << raw.out;
    }
}

TEST(ListingExportTest, GuardsComeOffOnlyBeforeWhatTheyGuard) {
    const struct {
        std::string_view stored;
        std::string_view written;
    } cases[] = {
        {"=A1", "'=A1"}, {"+1", "'+1"},    {"-x", "'-x"}, {"@x", "'@x"},
        {"\tx", "'\tx"}, {"\rx", "'\rx"},  {"'", "''"},   {"'=x", "''=x"},
        {"x=1", "x=1"},  {"it's", "it's"}, {"", ""},      {" =x", " =x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormulaGuarded(c.stored), c.written) << c.stored;
        EXPECT_EQ(FormulaUnguarded(c.written), c.stored) << c.written;
    }
    // A hand-written CSV's apostrophe before anything else stays.
    EXPECT_EQ(FormulaUnguarded("'Tis"), "'Tis");
}

// The exports of the sample databases as they have always been written, byte for byte: the
// length and FNV-1a hash of each CSV (the same with --raw: the samples hold no formula), and
// what the export says.
TEST(ListingExportTest, TheSampleDatabasesExportToTheSameBytesAsEver) {
    testsupport::ScratchDirectory scratch;
    ASSERT_TRUE(WriteSampleDatabases(scratch.Path().string()));
    const struct {
        std::string_view name;
        std::size_t bytes;
        std::uint64_t hash;
        std::string_view said;
    } cases[] = {
        {"PORTLAND", 103019, 0xF7B6097AA1A56B07,
         "PORTLAND: 200 homes exported\n"
         "PORTLAND: description: Portland city homes for sale, sample listings\n"
         "PORTLAND: requested by: Rose City Realty\n"},
        {"METRO", 1036158, 0xC06D1294B36B2084,
         "METRO: 2000 homes exported\n"
         "METRO: description: Portland metro homes for sale, sample listings\n"
         "METRO: requested by: Metro Home Finders\n"},
        {"OREGON", 10316292, 0xE887D5F6B03338C4,
         "OREGON: 20000 homes exported\n"
         "OREGON: description: Oregon homes in all 17 areas, sample listings\n"
         "OREGON: requested by: Oregon Listing Svc\n"},
    };
    for (const auto& c : cases) {
        for (const char* guard : {"", "--raw"}) {
            std::vector<std::string> arguments{"export", std::string(c.name)};
            if (*guard != '\0') arguments.emplace_back(guard);
            const ToolRun run = RunTool(arguments);
            EXPECT_EQ(run.status, ExitSuccess) << c.name << guard;
            EXPECT_EQ(run.out.size(), c.bytes) << c.name << guard;
            EXPECT_EQ(testsupport::BytesHash(run.out), c.hash) << c.name << guard;
            EXPECT_EQ(run.err, c.said) << c.name << guard;
        }
    }
}

// Bytes of a fixed pseudo-random sequence (the same on every machine).
std::string ScrambledBytes(std::uint32_t& state, std::size_t length) {
    std::string bytes(length, '\0');
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// A database no builder wrote: among ordinary homes, records of scrambled bytes (every byte
// value in the text fields, letters where digits belong, codes outside every table), homes with
// one scrambled field, blank records with zero index records, a home file cut short inside its
// last record and an index file holding one record more.
void WriteScrambledDatabase(const std::string& name) {
    std::uint32_t state = 7;
    std::string homes = PackHeader({"Scrambled \x01\xFE", "Every byte", std::nullopt}, 16);
    std::string index(IndexRecordLength, '\0');
    for (int number = 1; number <= 16; ++number) {
        const ListingHome home = testsupport::MakeHome(number);
        std::string record = PackHome(home);
        std::string indexRecord = PackIndex(home.index);
        switch (number % 4) {
            case 1:
                record = ScrambledBytes(state, HomeRecordLength);
                indexRecord = ScrambledBytes(state, IndexRecordLength);
                break;
            case 2: {
                const database::FieldLayout& layout =
                    database::HomeFieldLayouts[static_cast<std::size_t>(number % 47)];
                record.replace(layout.offset, layout.width, ScrambledBytes(state, layout.width));
                indexRecord.replace(number % 16 * 2, 2, ScrambledBytes(state, 2));
                break;
            }
            case 3:
                record.assign(HomeRecordLength, ' ');
                indexRecord.assign(IndexRecordLength, '\0');
                break;
        }
        homes += record;
        index += indexRecord;
    }
    index += PackIndex(testsupport::MakeHome(17).index);
    homes.resize(homes.size() - 100);
    testsupport::WriteBytes(name + ".HMS", homes);
    testsupport::WriteBytes(name + ".DAT", index);
}

// What the export writes and says of such a database stays what it has been, byte for byte,
// with and without the formula guard.
TEST(ListingExportTest, AScrambledDatabaseExportsAndIsReportedAsEver) {
    testsupport::ScratchDirectory scratch;
    WriteScrambledDatabase("MIXUP");
    const struct {
        const char* guard;
        std::size_t outBytes;
        std::uint64_t outHash;
        std::size_t errBytes;
        std::uint64_t errHash;
    } cases[] = {
        {"", 8983, 0x7155256DBC91F084, 13737, 0x5B34D69F04F166E6},
        {"--raw", 8979, 0xE8E3DDF6E60921E2, 13737, 0x5B34D69F04F166E6},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"export", "MIXUP"};
        if (*c.guard != '\0') arguments.emplace_back(c.guard);
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, ExitSuccess) << c.guard;
        EXPECT_EQ(run.out.size(), c.outBytes) << c.guard;
        EXPECT_EQ(testsupport::BytesHash(run.out), c.outHash) << c.guard;
        EXPECT_EQ(run.err.size(), c.errBytes) << c.guard << "\n" << run.err;
        EXPECT_EQ(testsupport::BytesHash(run.err), c.errHash) << c.guard;
    }
}

// What stands at the export's target before it runs, made in `directory` as `name`.
enum class Target { Fifo, Directory, Link, Socket, Device };

std::string MakeTarget(const fs::path& directory, Target target) {
    const fs::path path = directory / "out.csv";
    switch (target) {
        case Target::Fifo:
            ::mkfifo(path.c_str(), 0644);
            return "a FIFO";
        case Target::Directory:
            fs::create_directory(path);
            return "a directory";
        case Target::Link:
            testsupport::WriteBytes(directory / "victim", "kept");
            fs::create_symlink("victim", path);
            return "a symbolic link";
        case Target::Socket: {
            const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            path.string().copy(address.sun_path, sizeof address.sun_path - 1);
            ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
            ::close(socket);
            return "a socket";
        }
        case Target::Device:
            // The system's own null device stands in where no device may be made.
            if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return "";
            return "a character device";
    }
    return "";
}

fs::file_status StatusOf(const fs::path& path) { return fs::symlink_status(path); }

TEST(ListingExportTest, OutReplacesOnlyARegularFileOrNothing) {
    for (Target target :
         {Target::Fifo, Target::Directory, Target::Link, Target::Socket, Target::Device}) {
        testsupport::ScratchDirectory scratch;
        ASSERT_TRUE(WriteSampleDatabase(scratch.Path().string(), SampleDatabases[0]));
        fs::create_directory(scratch / "out");
        const std::string what = MakeTarget(scratch / "out", target);
        const fs::path path = what.empty() ? fs::path("/dev/null") : scratch / "out" / "out.csv";
        const fs::file_status before = StatusOf(path);
        const std::vector<fs::path> entriesBefore{fs::directory_iterator(path.parent_path()), {}};

        const ToolRun run = RunTool({"export", "PORTLAND", "--out", path.string(), "--force"});
        EXPECT_EQ(run.status, ExitDataError) << path;
        EXPECT_EQ(run.out, "") << path;
        EXPECT_EQ(run.err, "kestrova-mkdb: " + path.string() + " is " +
                               (what.empty() ? "a character device" : what) +
                               "; export writes only a new file or over a regular file (nothing "
                               "written)\n")
            << path;
        EXPECT_EQ(StatusOf(path).type(), before.type()) << path;
        EXPECT_EQ((std::vector<fs::path>{fs::directory_iterator(path.parent_path()), {}}),
                  entriesBefore)
            << path;
        if (target == Target::Link) {
            EXPECT_EQ(testsupport::ReadBytes(scratch / "out" / "victim"), "kept");
        }
    }
}

TEST(ListingExportTest, OutWithForceReplacesARegularFileWhole) {
    testsupport::ScratchDirectory scratch;
    ASSERT_TRUE(WriteSampleDatabase(scratch.Path().string(), SampleDatabases[0]));
    testsupport::WriteBytes("PORTLAND.csv", "old contents");
    const ToolRun run = RunTool({"export", "PORTLAND", "--out", "PORTLAND.csv", "--force"});
    EXPECT_EQ(run.status, ExitSuccess) << run.err;
    EXPECT_EQ(testsupport::ReadBytes("PORTLAND.csv"), RunTool({"export", "PORTLAND"}).out);
    const std::vector<fs::path> entries{fs::directory_iterator(scratch.Path()), {}};
    // PORTLAND.HMS, PORTLAND.DAT, the builders' lock file and the CSV: no temporary.
    EXPECT_EQ(entries.size(), 4u);
}

TEST(ListingExportTest, OutWithForceKeepsThePermissionsOfTheFileReplaced) {
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0604),
                                 fs::perms(0444), fs::perms(0666)}) {
        testsupport::ScratchDirectory scratch;
        ASSERT_TRUE(WriteSampleDatabase(scratch.Path().string(), SampleDatabases[0]));
        testsupport::WriteBytes("PORTLAND.csv", "old contents");
        fs::permissions("PORTLAND.csv", mode);
        const ToolRun run = RunTool({"export", "PORTLAND", "--out", "PORTLAND.csv", "--force"});
        EXPECT_EQ(run.status, ExitSuccess) << run.err;
        EXPECT_EQ(fs::status("PORTLAND.csv").permissions(), mode)
            << std::oct << static_cast<int>(mode);
        EXPECT_EQ(testsupport::ReadBytes("PORTLAND.csv").size(), RunTool({"export", "PORTLAND"}).out.size());
    }
}

}  // namespace
}  // namespace mkdb
