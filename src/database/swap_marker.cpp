// The swap marker's text: a heading line, then "from to" for the index and for the home file.
#include "database/swap_marker.h"

#include <algorithm>

#include "platform/system/ascii_text.h"

namespace database {

using platform::ascii_text::UpperAscii;

namespace {

// Turns a swap marker into text and back, and judges files by their type, owner and mode.
// Formatting and parsing must agree on the heading and on the order of the lines, index before
// home. The parser eats a view of the text line by line and accepts names only if they fit the
// database asked about.
constexpr std::string_view SwapHeading = "kestrova-mkdb swap 1";

// The explicit length 4 keeps the NUL in the set; without it the literal would end after the
// slash. Refusing slashes keeps a name inside its directory.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0\n ", 4)) == std::string_view::npos;
}

// Takes the next line off `rest`.
std::string_view TakeLine(std::string_view& rest) {
    // With no newline left, the whole rest is the line and `rest` becomes empty; `end + 1` would
    // wrap to 0 there.
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return line;
}

// One "from to" line of a database's file with `extension`; false when it is not one.
bool TakeMove(std::string_view line, std::string_view databaseName, std::string_view extension,
              std::string& from, std::string& to) {
    // Splits at the first blank; a second one lands in `to`, which IsPlainName then refuses.
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return false;
    from = line.substr(0, blank);
    to = line.substr(blank + 1);
    // For HOMES and DAT, ".HOMES.DAT.new-7 homes.dat" passes: letter case is ignored in `to` but
    // counts in `from`.
    return from.starts_with(NewFilePrefix(databaseName, extension)) && IsPlainName(from) &&
           IsPlainName(to) &&
           UpperAscii(to) == UpperAscii(databaseName) + "." + std::string(extension);
}

}  // namespace

std::string SwapMarkerName(std::string_view databaseName) {
    return "." + std::string(databaseName) + ".swap";
}

std::string NewFilePrefix(std::string_view databaseName, std::string_view extension) {
    return "." + std::string(databaseName) + "." + std::string(extension) + ".new-";
}

std::string FormatSwapMarker(const SwapMarker& marker) {
    return std::string(SwapHeading) + "\n" + marker.indexFrom + " " + marker.indexTo + "\n" +
           marker.homeFrom + " " + marker.homeTo + "\n";
}

std::optional<SwapMarker> ParseSwapMarker(std::string_view text, std::string_view databaseName) {
    // TakeLine shortens `text`, so the calls must stay in this order.
    if (text.size() > MostSwapMarkerBytes || TakeLine(text) != SwapHeading) return std::nullopt;
    SwapMarker marker;
    if (!TakeMove(TakeLine(text), databaseName, "DAT", marker.indexFrom, marker.indexTo) ||
        !TakeMove(TakeLine(text), databaseName, "HMS", marker.homeFrom, marker.homeTo))
        return std::nullopt;
    return marker;
}

Distrust DistrustOf(const platform::EntryFacts& facts, const TrustedOwners& owners) {
    constexpr std::uint32_t Root = 0;
    constexpr std::uint32_t OthersWrite = 0002;
    if (!facts.regular) return Distrust::NotAFile;
    if (facts.owner != owners.directoryOwner && facts.owner != owners.runningUser &&
        facts.owner != Root)
        return Distrust::OtherOwner;
    if ((facts.mode & OthersWrite) != 0) return Distrust::OthersMayWrite;
    return Distrust::None;
}

}  // namespace database
