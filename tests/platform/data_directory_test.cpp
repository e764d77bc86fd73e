// The data directory (--dir): bare names are files of it, in any letter case; paths are not.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/system/files.h"
#include "support/listing_fixture.h"

namespace {

// Checks how file names are turned into paths once a data directory is set. Each test works in a
// scratch directory of its own and asks for names through the same module-wide setting, which is
// put back after each test. Names are checked both as resolved paths and by really opening,
// reading and appending files, so lookup and use must agree.
class DataDirectory : public ::testing::Test {
  protected:
    void TearDown() override { platform::files::SetDataDirectory(""); }
};

TEST_F(DataDirectory, BareNamesAreFoundThereAndPathsAsGiven) {
    testsupport::ScratchDirectory scratch;
    std::filesystem::create_directory(scratch / "data");
    testsupport::WriteBytes(scratch / "data" / "Homes.hms", "x");
    testsupport::WriteBytes(scratch / "HERE.TXT", "y");
    const std::string data = (scratch / "data").string();
    platform::files::SetDataDirectory(data);
    EXPECT_EQ(platform::files::DataDirectory(), data);
    struct Case {
        const char* name;
        std::string path;
    };
    // HOMES.HMS comes back in the spelling found on disk. SAVEHOME.TXT does not exist and keeps
    // its own spelling under data. HERE.TXT exists only outside data, yet its bare name still
    // resolves into data.
    const Case cases[] = {
        {"HOMES.HMS", data + "/Homes.hms"},
        {"Homes.hms", data + "/Homes.hms"},
        {"SAVEHOME.TXT", data + "/SAVEHOME.TXT"},
        {"HERE.TXT", data + "/HERE.TXT"},
        {"./HERE.TXT", "./HERE.TXT"},
        {"/etc/hostname", "/etc/hostname"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::files::ResolveName(c.name), c.path) << c.name;
    const platform::files::FileNumber file = platform::files::OpenByteFile("homes.HMS");
    ASSERT_NE(file, 0);
    EXPECT_EQ(platform::files::ReadByte(file), 'x');
    platform::files::CloseFile(file);
}

TEST_F(DataDirectory, SavedTextGoesThere) {
    testsupport::ScratchDirectory scratch;
    std::filesystem::create_directory(scratch / "data");
    // The trailing slash must not stop the file from landing inside data.
    platform::files::SetDataDirectory((scratch / "data").string() + "/");
    const platform::files::FileNumber file = platform::files::OpenAppendFile("SAVEHOME.TXT");
    ASSERT_NE(file, 0);
    EXPECT_TRUE(platform::files::AppendText(file, "saved\r\n"));
    EXPECT_TRUE(platform::files::CloseFile(file));
    EXPECT_EQ(testsupport::ReadBytes(scratch / "data" / "SAVEHOME.TXT"), "saved\r\n");
    EXPECT_FALSE(std::filesystem::exists(scratch / "SAVEHOME.TXT"));
}

TEST_F(DataDirectory, UnsetItIsTheCurrentDirectory) {
    testsupport::ScratchDirectory scratch;
    testsupport::WriteBytes(scratch / "Site.txt", "z");
    EXPECT_EQ(platform::files::DataDirectory(), ".");
    // The result is the bare name on disk, with no "./" before it.
    EXPECT_EQ(platform::files::ResolveName("SITE.TXT"), "Site.txt");
}

}  // namespace
