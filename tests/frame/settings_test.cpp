// The command line: options, values, defaults and mistakes.
#include "frame/settings.h"

#include <gtest/gtest.h>

namespace {

using frame::ParseSettings;
using Encoding = platform::terminal::Encoding;

TEST(Settings, DefaultsAreOfflineDetectedDisplayUtf8AndLpr) {
    const auto parsed = ParseSettings({});
    EXPECT_TRUE(parsed.error.empty());
    EXPECT_EQ(parsed.settings.runMode, frame::RunMode::Offline);
    EXPECT_EQ(parsed.settings.display, frame::DisplayChoice::Detect);
    EXPECT_EQ(frame::OutputEncoding(parsed.settings), Encoding::Utf8);
    EXPECT_EQ(parsed.settings.printer, "lpr");
}

TEST(Settings, OnlineDefaultsToCodePage437AndEncodingCanBeChosen) {
    EXPECT_EQ(frame::OutputEncoding(ParseSettings({"--online"}).settings), Encoding::Cp437);
    EXPECT_EQ(frame::OutputEncoding(ParseSettings({"--online", "--utf8"}).settings),
              Encoding::Utf8);
    EXPECT_EQ(frame::OutputEncoding(ParseSettings({"--cp437"}).settings), Encoding::Cp437);
}

TEST(Settings, ValuesTakeTheNextArgumentOrFollowAnEqualsSign) {
    const auto parsed =
        ParseSettings({"--door-file", "/bbs/DORINFO1.DEF", "--printer=/dev/lp0", "--mono"});
    EXPECT_TRUE(parsed.error.empty());
    EXPECT_EQ(parsed.settings.doorFile, "/bbs/DORINFO1.DEF");
    EXPECT_EQ(parsed.settings.printer, "/dev/lp0");
    EXPECT_EQ(parsed.settings.display, frame::DisplayChoice::Mono);
}

TEST(Settings, MistakesAreReported) {
    EXPECT_EQ(ParseSettings({"--bogus"}).error, "unknown option: --bogus");
    EXPECT_EQ(ParseSettings({"--printer"}).error, "--printer needs a value");
    EXPECT_EQ(ParseSettings({"--printer=x", "stray"}).error, "unexpected argument: stray");
    EXPECT_EQ(ParseSettings({"-z"}).error, "unknown option: -z");
}

TEST(Settings, ShortHelpAbbreviationsAndTheEndOfOptions) {
    EXPECT_TRUE(ParseSettings({"-h"}).settings.showHelp);
    EXPECT_EQ(ParseSettings({"--onl"}).settings.runMode, frame::RunMode::Online);
    EXPECT_EQ(ParseSettings({"--", "--online"}).error, "unexpected argument: --online");
    const auto parsed = ParseSettings({"--printer", "--mono"});
    EXPECT_EQ(parsed.settings.printer, "--mono");
    EXPECT_EQ(parsed.settings.display, frame::DisplayChoice::Detect);
}

}  // namespace

namespace {

TEST(Settings, DataDirectoryAndLog) {
    const auto parsed = ParseSettings({"--dir", "/srv/homes", "--log=/var/log/kestrova.log"});
    EXPECT_TRUE(parsed.error.empty());
    EXPECT_EQ(parsed.settings.dataDirectory, "/srv/homes");
    EXPECT_EQ(parsed.settings.logFile, "/var/log/kestrova.log");
    EXPECT_EQ(ParseSettings({"--log", "-"}).settings.logFile, "-");
    const auto defaults = ParseSettings({});
    EXPECT_EQ(defaults.settings.dataDirectory, "");
    EXPECT_EQ(defaults.settings.logFile, "");
    EXPECT_EQ(ParseSettings({"--dir="}).error,
              "--dir: an empty value is not a file or directory");
    EXPECT_EQ(ParseSettings({"--log", ""}).error,
              "--log: an empty value is not a file or directory");
}

}  // namespace
