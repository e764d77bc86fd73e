// Fuzz target: the site text file. Every text, whatever the file holds, fits its place, keeps
// no control character of the file, and reaches the terminal as glyphs only in both encodings.
// (Characters such as U+263A become their code page 437 bytes below 32, which are glyphs.)
#include <cstddef>
#include <cstdint>

#include "info/site_texts.h"
#include "platform/terminal/terminal.h"
#include "support.h"

namespace {

bool HasControl(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) return true;
    }
    return false;
}

bool Ascii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 128) return false;
    }
    return true;
}

bool DrawsAsGlyphs(std::string_view text) {
    using platform::terminal::Encoding;
    for (const char c : text) {
        const auto character = static_cast<std::uint8_t>(c);
        for (const Encoding encoding : {Encoding::Utf8, Encoding::Cp437}) {
            if (HasControl(platform::terminal::GlyphBytes(character, encoding))) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::EnterScratchDirectory();
    const std::string_view bytes = fuzzsupport::AsText(data, size);
    const std::string converted = info::ToCodePage437(bytes);
    fuzzsupport::Require(converted.size() <= bytes.size(), "no more characters than bytes");
    if (Ascii(bytes)) fuzzsupport::Require(!HasControl(converted), "controls become blanks");
    fuzzsupport::WriteFile("SITETEXT.TXT", bytes);
    info::LoadSiteTexts("SITETEXT.TXT");
    for (int i = 0; i < static_cast<int>(info::SiteText::Count); ++i) {
        const auto which = static_cast<info::SiteText>(i);
        const std::string& text = info::GetSiteText(which);
        fuzzsupport::Require(static_cast<int>(text.size()) <= info::SiteTextWidth(which),
                             "a text fits its place");
        fuzzsupport::Require(DrawsAsGlyphs(text), "a text reaches the terminal as glyphs");
    }
    return 0;
}
