// The address rule and the access screen, drawn from a table of its fixed rows.
#include "door/access.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "door/door_info.h"
#include "info/site_texts.h"
#include "platform/terminal/video.h"
#include "screen/key_prompts.h"
#include "screen/run_mode.h"
#include "screen/screen.h"

namespace door {
namespace {

// Decides whether property addresses may be shown, and draws the screen that tells the caller so.
// Rows with fixed wording are constants holding position and text, and the colour role is chosen
// when they are written; the caller's details, the address level and the site texts are fetched
// while drawing. The rule and the screen both read the shared State, so the caller's details and
// the address level must be set before either is used.
struct ScreenLine {
    int row;
    int column;
    std::string_view text;
};

constexpr ScreenLine Heading{1, 10, " Security Level, Time Limits, And Property Addresses "};
// Row 8 from column 2: this text, then the address level and a full stop.
constexpr ScreenLine Notice{
    8, 2, "The address of homes are NOT available to users under security level "};
constexpr ScreenLine Granted{10, 1,
                             " RBBS-PC reports you have access to property addresses, enjoy!"};
constexpr ScreenLine Refused{10, 6,
                             " RBBS-PC reports you do not have access to property addresses."};
constexpr std::array<ScreenLine, 3> Explanation{{
    {12, 1, " You wouldn't want us giving your address to complete strangers and neither"},
    {13, 1, " would our clients. If you would like the private version of Kestrova which"},
    {14, 1, " displays the property address, leave a message on the BBS or call me voice"},
}};
constexpr int ContactRow = 15;
constexpr int SignOffRow = 17;
constexpr int SignOffColumn = 3;
constexpr ScreenLine PressAnyKeyLine{23, 26, screen::PressAnyKeyCapitals};

void Write(const ScreenLine& line, screen::Role role) {
    screen::WriteAt(line.row, line.column, line.text, role);
}

// A label and its value on one row in the Title colour; a value too long for the row is cut at its
// end.
void WriteLabelled(int row, std::string_view label, std::string value) {
    // The size is only ever lowered: resizing straight to the screen width would fill a short line
    // with NUL characters.
    std::string text(label);
    text += value;
    text.resize(std::min<std::size_t>(text.size(), platform::ScreenColumns));
    screen::WriteAt(row, 1, text, screen::Role::Title);
}

// The numbers bring their own sign column, so 45 minutes shows two blanks after the dash and -45
// only one.
void CallerLines() {
    WriteLabelled(3, " User Name      - ",
                  State.caller.userFirstName + " " + State.caller.userLastName);
    WriteLabelled(4, " Minutes Left   - ", SignedNumberText(State.caller.minutesLeft));
    WriteLabelled(5, " Security Level - ", SignedNumberText(State.caller.securityLevel));
}

void RefusedLines() {
    using screen::Role;
    Write(Refused, Role::Title);
    for (const ScreenLine& line : Explanation) Write(line, Role::Subdued);
    screen::WriteAt(ContactRow, 1, info::GetSiteText(info::SiteText::ContactLine), Role::Subdued);
    screen::WriteAt(SignOffRow, SignOffColumn, info::GetSiteText(info::SiteText::SignOffLine),
                    Role::Title);
}

}  // namespace

// Off-line the levels are not consulted at all. On-line an equal level is enough: 5 against an
// address level of 5 sees the addresses.
bool AddressVisible() {
    return !screen::IsOnline() || State.caller.securityLevel >= State.addressLevel;
}

// Clamping comes before the narrowing cast, so 40000 is kept as 32767 instead of wrapping to
// -25536.
void SetAddressLevel(int level) {
    State.addressLevel = static_cast<std::int16_t>(std::clamp(level, -32768, 32767));
}

// A blank takes the place of the minus sign, zero included: 7 gives " 7" and -7 gives "-7".
std::string SignedNumberText(int value) { return (value < 0 ? "" : " ") + std::to_string(value); }

void AccessScreen() {
    screen::ClearScreen();
    Write(Heading, screen::Role::Status);
    CallerLines();
    // Uses plain to_string because the notice text already ends in a blank.
    screen::WriteAt(Notice.row, Notice.column,
                    std::string(Notice.text) + std::to_string(State.addressLevel) + ".",
                    screen::Role::Prompt);
    // Draws the line where AddressVisible does, with an equal level granted, but compares the
    // levels without asking for the run mode.
    if (State.caller.securityLevel < State.addressLevel) {
        RefusedLines();
    } else {
        Write(Granted, screen::Role::Title);
    }
    Write(PressAnyKeyLine, screen::Role::Normal);
    screen::WaitAnyKey();
}

}  // namespace door
