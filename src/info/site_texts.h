// Site texts: the operator's own lines (opening screen notice and sponsors, the database menu's
// filler lines, the access screen's contact and sign-off), read from a plain text file next to
// the databases, with neutral built-in defaults; each is fitted to the width of its place.
#pragma once

#include <string>
#include <string_view>

namespace info {

enum class SiteText {
    Notice1,
    Notice2,
    SponsorHeading,
    Office1Address,
    Office1Phone,
    Office1Agents1,
    Office1Agents2,
    Office2Address,
    Office2Phone,
    Office2Agents,
    Office3Address,
    Office3Phone,
    Office3Agents,
    FillerOffline,
    FillerOnline,
    ContactLine,
    SignOffLine,
    Count
};

// The site text file, found in the current directory without regard to letter case.
inline constexpr std::string_view SiteTextFileName = "SITETEXT.TXT";

// Sets every text to its default, then reads `fileName` when it exists. Lines are
// "key=text" (the text taken as it stands after the "="), "#" starts a comment line; unknown
// keys are ignored. Texts are UTF-8 (or plain code page 437 bytes); control characters become
// blanks; each text is cut to its width, and the fixed-width ones are padded to it.
void LoadSiteTexts(std::string_view fileName = SiteTextFileName);

// The text as it is shown: code page 437 bytes, fitted to its place.
const std::string& GetSiteText(SiteText text);

// The key of a text in the file, and the width of its place.
std::string_view SiteTextKey(SiteText text);
int SiteTextWidth(SiteText text);

// Code page 437 text from UTF-8 (characters without a code page 437 form become "?"); bytes
// that are not valid UTF-8 are taken as code page 437 already. Control characters become blanks.
std::string ToCodePage437(std::string_view text);

}  // namespace info
