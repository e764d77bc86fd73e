// Tests of swap markers and hidden home files that another user planted in a directory all may
// write to: neither a builder, nor export, nor a door obeys them, and the builder and export
// name what they left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "database/listing_files.h"
#include "mkdb/database_writer.h"
#include "mkdb/mkdb_commands.h"
#include "mkdb/sample_listings.h"
#include "platform/system/files.h"
#include "support/listing_fixture.h"
#include "support/mkdb_run.h"
#include "support/unprivileged.h"

namespace mkdb {
namespace {

namespace fs = std::filesystem;
using testsupport::RunTool;
using testsupport::ToolRun;

constexpr SampleDatabase Real{"NORTH", 5, "Tester", "North side", 1, "141|142"};
constexpr SampleDatabase Planted{"NORTH", 9, "Mallory", "Planted", 7, "141|142"};

constexpr std::string_view PlantedHome = ".NORTH.HMS.new-planted00000";
// A marker saying the new index is in place and the new home file not yet: obeyed, it would
// put the planted home file in place of the database.
constexpr std::string_view PlantedMarker =
    "kestrova-mkdb swap 1\n"
    ".NORTH.DAT.new-planted00000 NORTH.DAT\n"
    ".NORTH.HMS.new-planted00000 NORTH.HMS\n";

constexpr std::string_view NobodyMarker =
    "kestrova-mkdb: left .NORTH.swap alone: it belongs to user nobody, not to the directory's "
    "owner or to you\n";
constexpr std::string_view NobodyHome =
    "kestrova-mkdb: left .NORTH.HMS.new-planted00000 alone: it belongs to user nobody, not to "
    "the directory's owner or to you\n";
constexpr std::string_view OpenMarker =
    "kestrova-mkdb: left .NORTH.swap alone: other users may write to it\n";
constexpr std::string_view NotReplaced =
    "kestrova-mkdb: NORTH.HMS already exists; add --force to replace it (nothing written)\n";

// Writes `bytes` to `path` as user nobody (when `byNobody`) or as the user running.
void Plant(const fs::path& path, const std::string& bytes, bool byNobody, fs::perms mode) {
    if (byNobody) {
        testsupport::AsUnprivilegedUser([&] {
            testsupport::WriteBytes(path, bytes);
            fs::permissions(path, mode);
            return std::string();
        });
    } else {
        testsupport::WriteBytes(path, bytes);
        fs::permissions(path, mode);
    }
}

TEST(PlantedMarkerTest, NobodyElsesMarkerOrHiddenFileIsObeyed) {
    if (!testsupport::RunningAsRoot()) GTEST_SKIP() << "needs root to act as user nobody";
    const struct {
        std::string_view what;
        bool markerByNobody;
        fs::perms markerMode;
        bool homeByNobody;
        std::string_view doorProblem;  // empty: the door opens the real pair
        std::string_view exportSays;   // before its summary; a problem when it fails
        std::string writerSays;        // before its refusal to replace the pair
    } cases[] = {
        {"marker and home file planted by nobody", true, fs::perms(0644), true, "", NobodyMarker,
         std::string(NobodyMarker) + std::string(NobodyHome)},
        {"a marker of root's naming a home file of nobody's", false, fs::perms(0644), true,
         "NORTH.HMS: .NORTH.swap names .NORTH.HMS.new-planted00000, which is not the builder's "
         "own file",
         "kestrova-mkdb: NORTH: .NORTH.swap names .NORTH.HMS.new-planted00000, which is not the "
         "builder's own file\n",
         std::string(NobodyHome)},
        {"a marker of root's that all may write", false, fs::perms(0666), false, "", OpenMarker,
         std::string(OpenMarker) +
             "kestrova-mkdb: removed 1 file that an earlier run of NORTH left unfinished\n"},
    };
    for (const auto& c : cases) {
        testsupport::ScratchDirectory scratch;
        fs::create_directory(scratch / "db");
        fs::create_directory(scratch / "other");
        ASSERT_TRUE(WriteSampleDatabase((scratch / "db").string(), Real));
        ASSERT_TRUE(WriteSampleDatabase((scratch / "other").string(), Planted));
        fs::permissions(scratch.Path(), fs::perms(0755));
        fs::permissions(scratch / "db", fs::perms(01777));
        const fs::path db = scratch / "db";
        Plant(db / PlantedHome, testsupport::ReadBytes(scratch / "other" / "NORTH.HMS"),
              c.homeByNobody, fs::perms(0644));
        Plant(db / ".NORTH.swap", std::string(PlantedMarker), c.markerByNobody, c.markerMode);
        const std::uint64_t real = testsupport::FileHash(db / "NORTH.HMS");

        platform::files::SetDataDirectory(db.string());
        const bool opened = database::OpenListingFiles("NORTH.HMS   ");
        EXPECT_EQ(opened ? "" : database::LastOpenFailure().reason, c.doorProblem) << c.what;
        if (opened) {
            database::HomeRecord header;
            database::ReadHomeRecord(1, header);
            std::string count(header.Field(database::HomeField::squareFeet));
            std::erase(count, ' ');
            EXPECT_EQ(count, "5") << c.what;  // the real pair's header, not the planted one's
            EXPECT_EQ(database::IndexRecordCount(), 6) << c.what;
        }
        database::CloseListingFiles();
        platform::files::SetDataDirectory(".");

        const ToolRun exported = RunTool({"export", "NORTH", "--dir", db.string()});
        if (c.doorProblem.empty()) {
            EXPECT_EQ(exported.status, ExitSuccess) << c.what;
            EXPECT_TRUE(
                exported.err.starts_with(std::string(c.exportSays) + "NORTH: 5 homes exported\n"))
                << c.what << "\n"
                << exported.err;
        } else {
            EXPECT_EQ(exported.status, ExitDataError) << c.what;
            EXPECT_EQ(exported.err, c.exportSays) << c.what;
        }
        EXPECT_TRUE(fs::exists(db / PlantedHome)) << c.what;
        EXPECT_TRUE(fs::exists(db / ".NORTH.swap")) << c.what;

        const ToolRun writer = RunTool(
            {"sample", "--name", "NORTH", "--homes", "3", "--seed", "9", "--out", db.string()});
        EXPECT_EQ(writer.err, std::string(c.writerSays) + std::string(NotReplaced)) << c.what;
        EXPECT_EQ(testsupport::FileHash(db / "NORTH.HMS"), real) << c.what;
        struct stat facts {};
        ASSERT_EQ(::stat((db / "NORTH.HMS").c_str(), &facts), 0);
        EXPECT_EQ(facts.st_uid, 0u) << c.what;
        EXPECT_TRUE(fs::exists(db / ".NORTH.swap")) << c.what;
    }
}

}  // namespace
}  // namespace mkdb
