// Site texts: defaults, the file's lines, fitting to each place, and character conversion.
#include "info/site_texts.h"

#include <gtest/gtest.h>

#include "support/listing_fixture.h"

namespace {

using info::GetSiteText;
using info::SiteText;

TEST(SiteTexts, DefaultsFitTheirPlaces) {
    testsupport::ScratchDirectory directory;
    info::LoadSiteTexts();
    EXPECT_EQ(GetSiteText(SiteText::FillerOffline).size(), 77u);
    EXPECT_EQ(GetSiteText(SiteText::FillerOnline).size(), 77u);
    EXPECT_EQ(GetSiteText(SiteText::Office1Phone).size(), 78u);
    for (int i = 0; i < static_cast<int>(SiteText::Count); ++i) {
        const auto which = static_cast<SiteText>(i);
        EXPECT_LE(static_cast<int>(GetSiteText(which).size()), info::SiteTextWidth(which));
    }
}

TEST(SiteTexts, TheFileOverridesAndEveryTextIsFittedToItsPlace) {
    testsupport::ScratchDirectory directory;
    testsupport::WriteBytes(directory / "sitetext.txt",
                            "# comment line\n"
                            "fillerOffline=Short filler\r\n"
                            "fillerOnline=" +
                                std::string(100, 'x') +
                                "\n"
                                "  notice1 = \tTabbed\x07 bell\n"
                                "signOffLine=Gr\xC3\xBC\xC3\x9F"
                                "e \xE2\x94\x80\xE2\x94\x80 \xE2\x82\xAC\n"
                                "unknownKey=ignored\n"
                                "contactLine\n");
    info::LoadSiteTexts();
    EXPECT_EQ(GetSiteText(SiteText::FillerOffline), "Short filler" + std::string(65, ' '));
    EXPECT_EQ(GetSiteText(SiteText::FillerOnline), std::string(77, 'x'));
    // The text is taken as it stands after "="; control characters become blanks.
    EXPECT_EQ(GetSiteText(SiteText::Notice1), "  Tabbed  bell");
    // UTF-8 becomes code page 437; characters it lacks become "?".
    EXPECT_EQ(GetSiteText(SiteText::SignOffLine),
              "Gr\x81\xE1"
              "e \xC4\xC4 ?");
    EXPECT_FALSE(GetSiteText(SiteText::ContactLine).empty());
}

TEST(SiteTexts, PlainCodePage437BytesPassThrough) {
    EXPECT_EQ(info::ToCodePage437("\xB3\xC4 ok"), "\xB3\xC4 ok");
}

// Only well-formed UTF-8 is decoded: an overlong form, a surrogate or a code point past U+10FFFF
// is no character, and its bytes pass through as code page 437 bytes like any other.
TEST(SiteTexts, MalformedUtf8PassesThroughAsBytes) {
    EXPECT_EQ(info::ToCodePage437("\xC1\x81 overlong"), "\xC1\x81 overlong");
    EXPECT_EQ(info::ToCodePage437("\xED\xA0\x80 surrogate"), "\xED\xA0\x80 surrogate");
    EXPECT_EQ(info::ToCodePage437("\xF4\x90\x80\x80 past"), "\xF4\x90\x80\x80 past");
    EXPECT_EQ(info::ToCodePage437("\xC3\xA9t\xC3\xA9"), "\x82t\x82");
}

}  // namespace
