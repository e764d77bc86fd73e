// Code page 437 reverse lookup: from code points to PC bytes, through a table sorted at compile
// time.
#include "platform/terminal/cp437.h"

#include <algorithm>

namespace platform::cp437 {
namespace {

struct Mapping {
    char32_t codePoint;
    std::uint8_t character;
};

// Code points that texts use for a PC character whose table entry is a near-identical sign.
constexpr Mapping Aliases[] = {
    {0x03B2, 0xE1},  // Greek beta for sharp s
    {0x03BC, 0xE6},  // Greek mu for the micro sign
    {0x2126, 0xEA},  // ohm sign for omega
    {0x2211, 0xE4},  // n-ary summation for Sigma
    {0x2205, 0xED},  // empty set for phi
    {0x03D5, 0xED},  // phi symbol for phi
    {0x2208, 0xEE},  // element of for epsilon
};

constexpr int FirstNonAscii = 0x7F;
constexpr std::size_t ReverseSize = 31 + (256 - FirstNonAscii) + std::size(Aliases);

// Every byte that is not plain ASCII (1-31, 127-255) plus the aliases, by code point.
constexpr std::array<Mapping, ReverseSize> BuildReverse() {
    std::array<Mapping, ReverseSize> table{};
    std::size_t next = 0;
    for (int byte = 1; byte < 32; ++byte) {
        table[next++] = {CodePoints[byte], static_cast<std::uint8_t>(byte)};
    }
    for (int byte = FirstNonAscii; byte < 256; ++byte) {
        table[next++] = {CodePoints[byte], static_cast<std::uint8_t>(byte)};
    }
    for (const Mapping& alias : Aliases) {
        table[next++] = alias;
    }
    std::sort(table.begin(), table.end(),
              [](const Mapping& a, const Mapping& b) { return a.codePoint < b.codePoint; });
    return table;
}

constexpr std::array<Mapping, ReverseSize> Reverse = BuildReverse();

constexpr bool AllDistinct() {
    for (std::size_t i = 1; i < Reverse.size(); ++i) {
        if (Reverse[i - 1].codePoint == Reverse[i].codePoint) {
            return false;
        }
    }
    return true;
}
static_assert(AllDistinct(), "a code point maps to two PC characters");

}  // namespace

std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& position) {
    if (position >= text.size()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80) return text[position++];
    const int length = lead >= 0xF8   ? 0
                       : lead >= 0xF0 ? 4
                       : lead >= 0xE0 ? 3
                       : lead >= 0xC0 ? 2
                                      : 0;
    if (length == 0 || position + static_cast<std::size_t>(length) > text.size()) {
        return std::nullopt;
    }
    char32_t code = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[position + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < Smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return std::nullopt;
    }
    position += static_cast<std::size_t>(length);
    return code;
}

std::optional<std::uint8_t> FromCodePoint(char32_t codePoint) {
    if (codePoint >= 0x20 && codePoint < 0x7F) {
        return static_cast<std::uint8_t>(codePoint);
    }
    const auto found =
        std::lower_bound(Reverse.begin(), Reverse.end(), codePoint,
                         [](const Mapping& m, char32_t wanted) { return m.codePoint < wanted; });
    if (found == Reverse.end() || found->codePoint != codePoint) {
        return std::nullopt;
    }
    return found->character;
}

}  // namespace platform::cp437
