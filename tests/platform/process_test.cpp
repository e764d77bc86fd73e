// The end of the program as the platform signals it: files closed, the registered end steps run
// once each in the order registered, then ProgramEnd with the status; and feeding a command.
#include "platform/system/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/system/files.h"
#include "support/listing_fixture.h"

namespace {

// Runs the end of the program inside a test by catching the exception it ends with, and feeds text
// to real commands to compare the reported outcomes. The end steps are functions without
// arguments, so they leave their traces in the variables here, which the test reads after the
// catch.
std::vector<std::string> stepsRun;
// Starts at -1 so that the later check for 0 cannot pass when the step never ran.
int filesOpenAtFirstStep = -1;

void FirstStep() {
    filesOpenAtFirstStep = platform::files::OpenFileCount();
    stepsRun.push_back("first");
}
void SecondStep() { stepsRun.push_back("second"); }

TEST(EndProgram, ClosesTheFilesThenRunsEachStepOnceAndThrowsTheStatus) {
    testsupport::ScratchDirectory directory;
    testsupport::WriteBytes(directory / "NOTES.TXT", "x");
    // Leaves a file open on purpose: a count of 0 inside the first step then shows that closing
    // comes before the steps.
    ASSERT_NE(platform::files::OpenByteFile((directory / "NOTES.TXT").string()), 0);
    platform::AddEndStep(FirstStep);
    platform::AddEndStep(SecondStep);
    platform::AddEndStep(FirstStep);  // already there: not added again
    stepsRun.clear();
    // Stays -1 if EndProgram returns without throwing, which the comparison with 3 catches.
    int status = -1;
    try {
        platform::EndProgram(3);
    } catch (const platform::ProgramEnd& end) {
        status = end.status;
    }
    EXPECT_EQ(status, 3);
    EXPECT_EQ(stepsRun, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(filesOpenAtFirstStep, 0);
    EXPECT_EQ(platform::files::OpenFileCount(), 0);
}

struct FeedCase {
    const char* name;
    std::vector<std::string> words;
    platform::process::FeedOutcome expected;
};

class FeedCommand : public ::testing::TestWithParam<FeedCase> {};

TEST_P(FeedCommand, ReportsHowTheCommandTookTheText) {
    // A limit for a command that hangs, on the steady clock so that a change of the system time
    // does not move it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    EXPECT_EQ(platform::process::FeedCommand(GetParam().words, "a home\r\n", deadline),
              GetParam().expected);
}

using platform::process::FeedOutcome;
// `cat` reads its input and succeeds; `false` does start but exits with a failure status, so it
// gives Failed and not CannotStart.
INSTANTIATE_TEST_SUITE_P(
    Table, FeedCommand,
    ::testing::Values(FeedCase{"Taken", {"cat"}, FeedOutcome::Fed},
                      FeedCase{"EndsWithFailure", {"false"}, FeedOutcome::Failed},
                      FeedCase{
                          "NotOnThePath", {"kestrova-no-such-command"}, FeedOutcome::CannotStart}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
