// The opening screen as a table of rows, columns, colour roles and texts.
#include "info/opening_screen.h"

#include <array>
#include <string_view>

#include "info/site_texts.h"
#include "screen/key_prompts.h"
#include "screen/screen.h"
#include "version.h"

namespace info {
namespace {

using screen::Role;

// A row shows either fixedText or a site text, and fixedText wins when it is set. Rows with fixed
// text carry SiteText::Count as a filler; it names no text and must not reach GetSiteText.
struct OpeningRow {
    int row;
    int column;
    Role role;
    const char* fixedText;  // nullptr: the site text below
    SiteText siteText;
};

// The prompt of row 23, blanks before it.
constexpr std::string_view PromptIndent = "                      ";
// Row 23 hands on only data(), without a length, so the joined characters have to end in a zero
// byte.
constexpr std::string_view PromptLine = screen::Joined<PromptIndent, screen::PressAnyKeyCapitals>;

constexpr std::array<OpeningRow, 17> OpeningRows{{
    {1, 7, Role::Title, "                       Kestrova Version " KESTROVA_VERSION,
     SiteText::Count},
    {3, 7, Role::Title, nullptr, SiteText::Notice1},
    {4, 7, Role::Title, nullptr, SiteText::Notice2},
    {6, 1, Role::Subdued, nullptr, SiteText::SponsorHeading},
    {8, 1, Role::Subdued, nullptr, SiteText::Office1Address},
    {9, 1, Role::Subdued, nullptr, SiteText::Office1Phone},
    {10, 1, Role::Title, nullptr, SiteText::Office1Agents1},
    {11, 1, Role::Title, nullptr, SiteText::Office1Agents2},
    {12, 1, Role::Title, " ", SiteText::Count},
    {13, 1, Role::Subdued, nullptr, SiteText::Office2Address},
    {14, 1, Role::Subdued, nullptr, SiteText::Office2Phone},
    {15, 1, Role::Title, nullptr, SiteText::Office2Agents},
    {16, 1, Role::Title, " ", SiteText::Count},
    {17, 1, Role::Subdued, nullptr, SiteText::Office3Address},
    {18, 1, Role::Subdued, nullptr, SiteText::Office3Phone},
    {19, 1, Role::Title, nullptr, SiteText::Office3Agents},
    {23, 7, Role::Normal, PromptLine.data(), SiteText::Count},
}};

}  // namespace

// Needs LoadSiteTexts to have run, as that is what fills the texts shown here.
void OpeningScreen() {
    for (const OpeningRow& row : OpeningRows) {
        // The null test must come first, because a std::string cannot be built from a null
        // pointer.
        screen::WriteAt(row.row, row.column,
                        row.fixedText ? std::string(row.fixedText) : GetSiteText(row.siteText),
                        row.role);
    }
    // Comes after the loop so that the whole screen, prompt included, is written before the wait.
    screen::WaitAnyKey();
}

}  // namespace info
