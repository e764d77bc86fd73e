// Screen tests of the caller's access screen on-line: level 29 and level 30, signed numbers,
// damaged door files, and no access screen off-line.
#include <gtest/gtest.h>

#include <string>

#include "door/access.h"
#include "support/headless_run.h"
#include "support/listing_fixture.h"
#include "support/screen_colours.h"

namespace {

using platform::keyboard::Key;

using testsupport::Attribute;
using testsupport::RunHasAttribute;
using testsupport::Text;

using testsupport::colours::Normal, testsupport::colours::Title, testsupport::colours::Subdued,
    testsupport::colours::Status, testsupport::colours::Prompt;

// Runs the whole program without a real screen, against door files written for the test, and
// compares the access screen cell by cell. DoorFile makes the bytes; AccessScreenFor writes them,
// plays the keys and hands back the snapshot taken at the third key wait; the tests then read rows
// and colours from it. The scratch directory belongs to the test and must outlive the run that
// reads the door file from it. door::AddressVisible is state the run leaves behind, so it is
// checked straight after the run it belongs to.
std::string DoorFile(const std::string& level, const std::string& minutes) {
    return "BOARD\r\nSYSOP\r\nNAME\r\nCOM1\r\n2400\r\n0\r\nMARY\r\nJONES\r\nSALEM\r\n1\r\n" +
           level + "\r\n" + minutes + "\r\n-1\r\n";
}

// On-line with the door file: the colour question ("y"), the opening screen and the access
// screen each take a key; the screen at the access screen's wait.
platform::ScreenSnapshot AccessScreenFor(const testsupport::ScratchDirectory& directory,
                                         const std::string& doorBytes,
                                         int addressLevel = frame::DefaultAddressLevel) {
    testsupport::WriteBytes(directory / "DORINFO1.DEF", doorBytes);
    frame::Settings settings;
    settings.addressLevel = addressLevel;
    settings.runMode = frame::RunMode::Online;
    settings.doorFile = (directory / "DORINFO1.DEF").string();
    const auto run =
        testsupport::RunHeadless(settings, {Key::Char('y'), Key::Char('k'), Key::Char('k')});
    EXPECT_EQ(run.status, 0);
    EXPECT_GE(run.atKeyWaits.size(), 3u);
    // ASSERT cannot be used in a function that returns a value, so a run that ends early gets this
    // far. With only two waits there is no index 2; the empty snapshot lets the caller's row
    // checks fail instead of reading past the end.
    return run.atKeyWaits.size() >= 3 ? run.atKeyWaits[2] : platform::ScreenSnapshot{};
}

// Checks the rows that do not depend on the level, for a caller named MARY JONES and an address
// level of 30.
void ExpectCommonRows(const platform::ScreenSnapshot& s) {
    EXPECT_EQ(Text(s, 1, 10, 53), " Security Level, Time Limits, And Property Addresses ");
    EXPECT_TRUE(RunHasAttribute(s, 1, 10, 53, Status));
    EXPECT_EQ(Text(s, 3, 1, 29), " User Name      - MARY JONES ");
    // The text compared above has 29 cells, the last a blank; the colour is checked only as far as
    // the name, 28 cells.
    EXPECT_TRUE(RunHasAttribute(s, 3, 1, 28, Title));
    EXPECT_EQ(Text(s, 8, 1, 74),
              " The address of homes are NOT available to users under security level 30. ");
    EXPECT_TRUE(RunHasAttribute(s, 8, 2, 72, Prompt));
    EXPECT_EQ(Text(s, 23, 26, 25), "Press Any Key To Continue");
    EXPECT_EQ(Attribute(s, 23, 26), Normal);
}

TEST(AccessScreen, Level29IsToldAddressesAreNotShown) {
    testsupport::ScratchDirectory directory;
    const auto s = AccessScreenFor(directory, DoorFile("29", "45"));
    ExpectCommonRows(s);
    // A number is shown with a place for its sign before it and a blank after it: 45 gives " 45 ",
    // which with the 18 cells of the label makes 22.
    EXPECT_EQ(Text(s, 4, 1, 22), " Minutes Left   -  45 ");
    EXPECT_EQ(Text(s, 5, 1, 22), " Security Level -  29 ");
    EXPECT_EQ(Text(s, 10, 1, 68),
              "      RBBS-PC reports you do not have access to property addresses. ");
    // The coloured run starts at column 6, one blank before the sentence, and ends with its full
    // stop at column 67.
    EXPECT_TRUE(RunHasAttribute(s, 10, 6, 62, Title));
    EXPECT_EQ(Text(s, 12, 1, 76),
              " You wouldn't want us giving your address to complete strangers and neither ");
    EXPECT_EQ(Text(s, 13, 1, 76),
              " would our clients. If you would like the private version of Kestrova which ");
    EXPECT_EQ(Text(s, 14, 1, 76),
              " displays the property address, leave a message on the BBS or call me voice ");
    // The contact and sign-off lines a board shows when its operator has set none.
    const std::string contact = " at the number given in the bulletins of this board.";
    const std::string signOff = "Thank you for calling, and happy house hunting!";
    EXPECT_EQ(Text(s, 15, 1, static_cast<int>(contact.size())), contact);
    EXPECT_TRUE(RunHasAttribute(s, 12, 1, 75, Subdued));
    EXPECT_TRUE(RunHasAttribute(s, 15, 1, static_cast<int>(contact.size()), Subdued));
    EXPECT_EQ(Text(s, 17, 3, static_cast<int>(signOff.size())), signOff);
    EXPECT_TRUE(RunHasAttribute(s, 17, 3, static_cast<int>(signOff.size()), Title));
}

// The level equal to the address level is already enough: 30 against 30 is granted. The minutes
// play no part in it, for the caller has 0 left here.
TEST(AccessScreen, Level30IsToldToEnjoyAndNothingMore) {
    testsupport::ScratchDirectory directory;
    const auto s = AccessScreenFor(directory, DoorFile("30", "0"));
    ExpectCommonRows(s);
    EXPECT_EQ(Text(s, 4, 1, 21), " Minutes Left   -  0 ");
    EXPECT_EQ(Text(s, 5, 1, 22), " Security Level -  30 ");
    EXPECT_EQ(Text(s, 10, 1, 63),
              " RBBS-PC reports you have access to property addresses, enjoy! ");
    EXPECT_TRUE(RunHasAttribute(s, 10, 1, 62, Title));
    // Rows 11 to 22 are where the refused caller gets the explanation, the contact line and the
    // sign-off, so blank rows here prove that none of it is shown.
    for (int row = 11; row <= 22; ++row) EXPECT_EQ(Text(s, row, 1, 80), std::string(80, ' '));
}

// --address-level: the notice names the level, and the caller's level is measured against it.
TEST(AccessScreen, TheAddressLevelIsTheSettingsOne) {
    // Each case sets the address level by the settings and the caller's level by the door file;
    // the pairs 50/49 and 50/50 lie on either side of the limit.
    struct Case {
        int addressLevel;
        const char* level;
        // Always 75 cells, the length with a three-digit level; shorter levels are filled up with
        // blanks, so "0" is followed by three and "50" by two.
        const char* notice;
        bool granted;
    };
    const Case cases[] = {
        {50, "49", " The address of homes are NOT available to users under security level 50.  ",
         false},
        {50, "50", " The address of homes are NOT available to users under security level 50.  ",
         true},
        {0, "0", " The address of homes are NOT available to users under security level 0.   ",
         true},
        {-5, "-6", " The address of homes are NOT available to users under security level -5.  ",
         false},
        {100, "32767",
         " The address of homes are NOT available to users under security level 100. ", true},
    };
    for (const Case& c : cases) {
        testsupport::ScratchDirectory directory;
        const auto s = AccessScreenFor(directory, DoorFile(c.level, "45"), c.addressLevel);
        EXPECT_EQ(Text(s, 8, 1, 75), c.notice) << c.addressLevel;
        // The first nine cells tell the two answers apart: the granted sentence starts at column
        // 2, the refused one at column 7.
        EXPECT_EQ(Text(s, 10, 1, 9), c.granted ? " RBBS-PC " : "      RBB") << c.level;
        EXPECT_EQ(door::AddressVisible(), c.granted) << c.level;
    }
}

struct DamagedCase {
    const char* what;
    std::string bytes;
    const char* minutesRow;
    const char* levelRow;
};

class DamagedDoorFile : public ::testing::TestWithParam<DamagedCase> {};

// The name row is compared only as far as its label, because what follows it differs from file to
// file. The rows below it must still stand in their places, even after two names of 100000
// characters.
TEST_P(DamagedDoorFile, StillGivesASaneAccessScreen) {
    testsupport::ScratchDirectory directory;
    const auto s = AccessScreenFor(directory, GetParam().bytes);
    EXPECT_EQ(Text(s, 1, 10, 53), " Security Level, Time Limits, And Property Addresses ");
    EXPECT_EQ(Text(s, 2, 1, 80), std::string(80, ' '));
    EXPECT_EQ(Text(s, 3, 1, 18), " User Name      - ");
    EXPECT_EQ(Text(s, 4, 1, 24), GetParam().minutesRow);
    EXPECT_EQ(Text(s, 5, 1, 24), GetParam().levelRow);
    EXPECT_EQ(Text(s, 23, 26, 25), "Press Any Key To Continue");
}

// In the file the level comes before the minutes, on the screen after them. So -40000 and 1e9 show
// as level -32768 and minutes 32767, both held to the range, and 29.5 with -7 shows as level 30
// and minutes -7. An empty file gives 0 for both.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedDoorFile,
    ::testing::Values(DamagedCase{"empty", "", " Minutes Left   -  0    ",
                                  " Security Level -  0    "},
                      DamagedCase{"enormousName",
                                  "1\n2\n3\n4\n5\n6\n" + std::string(100000, 'N') + "\n" +
                                      std::string(100000, 'M') + "\n9\n10\n-40000\n1e9\n",
                                  " Minutes Left   -  32767", " Security Level - -32768"},
                      DamagedCase{"controlCharacters",
                                  "1\n2\n3\n4\n5\n6\n\x1b[2J\x07\n\x1b]0;x\x07\n9\n10\n29.5\n-7\n",
                                  " Minutes Left   - -7    ", " Security Level -  30   "}),
    [](const auto& info) { return std::string(info.param.what); });

// The door file holds level 0, which would be refused on-line; off-line it changes nothing and the
// addresses are shown.
TEST(AccessScreen, OfflineThereIsNoneAndAddressesAreShown) {
    testsupport::ScratchDirectory directory;
    testsupport::WriteBytes(directory / "DORINFO1.DEF", DoorFile("0", "0"));
    frame::Settings settings;
    settings.doorFile = (directory / "DORINFO1.DEF").string();
    settings.display = frame::DisplayChoice::Color;
    const auto run = testsupport::RunHeadless(settings, {Key::Char('k'), Key::Char('k')});
    // ASSERT, because the next line indexes the second wait. The key after the opening screen
    // leads to a screen with "ERROR" on row 10, not to the access screen.
    ASSERT_EQ(run.atKeyWaits.size(), 2u);
    EXPECT_EQ(Text(run.atKeyWaits[1], 10, 31, 5), "ERROR");
    EXPECT_TRUE(door::AddressVisible());
}

}  // namespace
