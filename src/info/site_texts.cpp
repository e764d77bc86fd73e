// The site text table: key, width, whether the place needs the exact width, and the default.
#include "info/site_texts.h"

#include <array>
#include <optional>

#include "info/state.h"
#include "platform/system/files.h"
#include "platform/terminal/cp437.h"

namespace info {
namespace {

// Keeps the lines an operator can change, each tied to a place of known width. Loading first puts
// the fitted default in every slot, then reads the file and lets each recognised "key=text" line
// replace its slot after conversion to code page 437 and fitting. The results live in
// State.siteTexts, from which GetSiteText hands out references, so loading has to come before any
// screen that shows them.
struct SiteTextPlace {
    std::string_view key;
    int width;
    bool exactWidth;  // padded with blanks to the width
    std::string_view defaultText;
};

// Indexed by the SiteText value, so the rows must stand in the order of the enum. A missing row
// would still compile and leave an empty key with width 0 at the end.
constexpr std::array<SiteTextPlace, static_cast<int>(SiteText::Count)> Places{{
    {"notice1", 74, false, "                  Homes for sale from the offices listed below"},
    {"notice2", 74, false, "         Check every detail with the listing office before you buy"},
    {"sponsorHeading", 80, false, "                        Offices sponsoring these listings"},
    {"office1Address", 80, false, " Sample Realty, 100 Main Street, Portland, Oregon"},
    {"office1Phone", 78, true,
     "******************************  (503) 555-0100  ******************************"},
    {"office1Agents1", 78, true,
     " Agent One          | Agent Two          | Agent Three        | Agent Four"},
    {"office1Agents2", 78, true, " Agent Five         | Agent Six          |                    |"},
    {"office2Address", 80, false, " Example Homes, 200 River Road, Salem, Oregon"},
    {"office2Phone", 78, true,
     "******************************  (503) 555-0150  ******************************"},
    {"office2Agents", 78, true, " Agent Seven        | Agent Eight        | Agent Nine         |"},
    {"office3Address", 80, false, " Demo Properties, 300 Coast Highway, Newport, Oregon"},
    {"office3Phone", 78, true,
     "******************************  (541) 555-0199  ******************************"},
    {"office3Agents", 78, true, " Agent Ten          | Agent Eleven       |                    |"},
    {"fillerOffline", 77, true,
     "      More listing databases are available from your listing service."},
    {"fillerOnline", 77, true,
     "      More homes for sale can be found in the file section of this board."},
    {"contactLine", 80, false, " at the number given in the bulletins of this board."},
    {"signOffLine", 78, false, "Thank you for calling, and happy house hunting!"},
}};

// A reference to the array inside State, not a copy, so it stays good after State = {}, which
// assigns to the same object.
std::array<std::string, static_cast<int>(SiteText::Count)>& texts = State.siteTexts;

// Counts bytes as columns, which holds only for code page 437 text with one byte to a character;
// conversion has to come first. With width 78 and exactWidth, a 5-character text gets 73 blanks.
std::string Fitted(SiteText which, std::string text) {
    const SiteTextPlace& place = Places[static_cast<int>(which)];
    if (static_cast<int>(text.size()) > place.width) text.resize(place.width);
    if (place.exactWidth) text.resize(place.width, ' ');
    return text;
}

std::optional<SiteText> TextForKey(std::string_view key) {
    for (int i = 0; i < static_cast<int>(SiteText::Count); ++i) {
        if (Places[i].key == key) return static_cast<SiteText>(i);
    }
    return std::nullopt;
}

std::string ReadWholeFile(std::string_view fileName) {
    std::string content;
    const platform::files::FileNumber file = platform::files::OpenByteFile(fileName);
    // File number 0 means the file could not be opened; the empty content then leaves the defaults
    // standing.
    if (file == 0) return content;
    constexpr std::size_t MaxSiteTextFile = 64 * 1024;
    // The size is tested before the read, so reading stops at 65536 bytes, and a negative result
    // from ReadByte ends it earlier.
    for (int byte;
         content.size() < MaxSiteTextFile && (byte = platform::files::ReadByte(file)) >= 0;) {
        content += static_cast<char>(byte);
    }
    platform::files::CloseFile(file);
    return content;
}

void ApplyLine(std::string_view line) {
    // Lets files with CR LF line ends work; otherwise the CR would become a trailing blank of the
    // text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') return;
    // The first "=" divides the line, so the text itself may contain more of them.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return;
    std::string_view key = line.substr(0, equals);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
    while (!key.empty() && (key.front() == ' ' || key.front() == '\t')) key.remove_prefix(1);
    if (const auto which = TextForKey(key)) {
        // Blanks after the "=" are kept, which lets the operator centre a line. When a key is
        // repeated the last line wins, and an empty text is accepted and clears the default.
        texts[static_cast<int>(*which)] = Fitted(*which, ToCodePage437(line.substr(equals + 1)));
    }
}

}  // namespace

std::string ToCodePage437(std::string_view text) {
    std::string result;
    for (std::size_t position = 0; position < text.size();) {
        const auto byte = static_cast<unsigned char>(text[position]);
        unsigned char shown = byte;
        if (byte >= 0x80) {
            std::size_t next = position;
            // Decoding works on a copy of the position, so a failed attempt cannot move it. The
            // bytes C3 A9 are one character and become the single byte 82, while a lone 82 is not
            // valid UTF-8 and passes through as it is.
            if (const auto code = platform::cp437::DecodeUtf8(text, next)) {
                shown = platform::cp437::FromCodePoint(*code).value_or('?');
                position = next;
            } else {
                ++position;
            }
        } else {
            ++position;
            // Tabs and other control characters become one blank each, so a text cannot move the
            // cursor or upset the column count.
            if (shown < 32 || shown == 127) shown = ' ';
        }
        result += static_cast<char>(shown);
    }
    return result;
}

void LoadSiteTexts(std::string_view fileName) {
    for (int i = 0; i < static_cast<int>(SiteText::Count); ++i) {
        // Every slot is reset before the file is read, so a second load keeps nothing from the
        // first, and keys missing from the file show their defaults.
        texts[i] = Fitted(static_cast<SiteText>(i), std::string(Places[i].defaultText));
    }
    const std::string content = ReadWholeFile(fileName);
    std::string_view rest = content;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        // For a last line without a newline, end is npos and substr takes all that remains; the
        // break below then ends the loop.
        ApplyLine(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
}

// The reference points into State, so its text changes with the next LoadSiteTexts. Count is not a
// valid argument here or in the two functions below.
const std::string& GetSiteText(SiteText text) { return texts[static_cast<int>(text)]; }

std::string_view SiteTextKey(SiteText text) { return Places[static_cast<int>(text)].key; }

int SiteTextWidth(SiteText text) { return Places[static_cast<int>(text)].width; }

}  // namespace info
