// Tests of a server's directory of call directories under a service manager: only what a server
// makes there is swept, at its start and at its end, and no second server shares it.
#include "platform/system/run_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/listing_fixture.h"

namespace platform::run_directory {
namespace {

namespace fs = std::filesystem;

// $RUNTIME_DIRECTORY set to a directory for as long as the object lives.
class ManagersDirectory {
  public:
    explicit ManagersDirectory(const fs::path& path) : path_(path) {
        fs::create_directory(path_);
        setenv("RUNTIME_DIRECTORY", path_.c_str(), 1);
    }
    ~ManagersDirectory() { unsetenv("RUNTIME_DIRECTORY"); }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

// The names in a directory, sorted, each directory's with a slash.
std::vector<std::string> Entries(const fs::path& directory) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string() +
                        (entry.is_directory() && !entry.is_symlink() ? "/" : ""));
    std::sort(names.begin(), names.end());
    return names;
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

TEST(RunDirectoryTest, OnlyWhatAServerMakesIsSweptFromTheManagersDirectory) {
    testsupport::ScratchDirectory scratch;
    const ManagersDirectory runtime(scratch / "run");
    const fs::path& run = runtime.Path();
    // A server's leftover call directory, and things a server never makes there.
    fs::create_directory(run / "call.Left12");
    Write(run / "call.Left12" / "DOOR32.SYS", "0\r\n");
    Write(run / "notes.txt", "the sysop's");
    fs::create_directory(run / "call.Longer1");
    fs::create_directory(run / "calls.Abc123");
    fs::create_directory(run / "call.Ab-123");
    Write(run / "call.File12", "a file, not a directory");
    fs::create_directory(scratch / "elsewhere");
    Write(scratch / "elsewhere" / "kept.txt", "kept");
    fs::create_directory_symlink(scratch / "elsewhere", run / "call.Link12");
    const std::vector<std::string> others{"call.Ab-123/", "call.File12", "call.Link12",
                                          "call.Longer1/", "calls.Abc123/", "notes.txt"};

    RunDirectory opened = OpenRunDirectory("kestrova-web", "call");
    ASSERT_FALSE(opened.problem) << opened.problem->text;
    EXPECT_EQ(opened.path, run.string());
    EXPECT_EQ(Entries(run), others);
    fs::create_directory(run / "call.Made34");  // a call's, made while the server runs
    Write(run / "call.Made34" / "DOOR32.SYS", "0\r\n");

    CloseRunDirectory(opened);
    EXPECT_EQ(Entries(run), others);
    EXPECT_EQ(Entries(scratch / "elsewhere"), std::vector<std::string>{"kept.txt"});
}

TEST(RunDirectoryTest, ASecondServerDoesNotShareTheManagersDirectory) {
    testsupport::ScratchDirectory scratch;
    const ManagersDirectory runtime(scratch / "run");
    RunDirectory first = OpenRunDirectory("kestrova-web", "call");
    ASSERT_FALSE(first.problem) << first.problem->text;
    fs::create_directory(runtime.Path() / "call.First1");  // the first server's call

    RunDirectory second = OpenRunDirectory("kestrova-web", "call");
    EXPECT_EQ(second.path, "");
    ASSERT_TRUE(second.problem);
    EXPECT_EQ(second.problem->text, "another server uses the runtime directory " +
                                        runtime.Path().string() + "; each server needs one of its own");
    EXPECT_EQ(second.problem->kind, platform::ProblemKind::Busy);
    EXPECT_EQ(Entries(runtime.Path()), std::vector<std::string>{"call.First1/"});

    CloseRunDirectory(first);
    RunDirectory after = OpenRunDirectory("kestrova-web", "call");
    EXPECT_FALSE(after.problem) << after.problem->text;
    EXPECT_EQ(after.path, runtime.Path().string());
    CloseRunDirectory(after);
}

}  // namespace
}  // namespace platform::run_directory
