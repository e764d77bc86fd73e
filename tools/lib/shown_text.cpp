// Escaping and cutting outside text for messages, character by character of UTF-8.
#include "shown_text.h"

namespace tools {

namespace {

// Outside text is consumed from the front, one unit per turn: a well-formed UTF-8 character is
// copied whole, while a control character or a byte that begins no valid character becomes a hex
// escape. CharacterLength makes that decision, ShownText loops and counts, and QuotedText adds
// quotes and the shared limit.
constexpr std::string_view Ellipsis = "\xE2\x80\xA6";

std::string Escaped(unsigned char byte) {
    constexpr std::string_view Digits = "0123456789abcdef";
    return std::string("\\x") + Digits[byte >> 4] + Digits[byte & 15];
}

// The length of the well-formed UTF-8 character at the start of `text`, 0 when there is none.
std::size_t CharacterLength(std::string_view text) {
    // Reads the first byte unchecked, so callers must pass non-empty text.
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    char32_t code = 0;
    char32_t lowest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, lowest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Rejects overlong forms, surrogates and values past Unicode's end. The bytes C0 AF decode to
    // 0x2F, below the two-byte minimum 0x80, so they give 0.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    if (code >= 0x80 && code <= 0x9F) return 0;  // a C1 control: shown escaped
    return length;
}

}  // namespace

std::string ShownText(std::string_view text, std::size_t most, bool alreadyCut) {
    std::string shown;
    std::size_t characters = 0;
    while (!text.empty()) {
        // Tested only while text remains, so input of exactly `most` units gets no ellipsis.
        if (characters == most) {
            alreadyCut = true;
            break;
        }
        const std::size_t length = CharacterLength(text);
        const auto byte = static_cast<unsigned char>(text[0]);
        if (length == 0) {
            shown += Escaped(byte);
            // Dropping a single byte lets decoding resume at the very next one.
            text.remove_prefix(1);
        } else if (length == 1 && (byte < 0x20 || byte == 0x7F)) {
            shown += Escaped(byte);
            text.remove_prefix(1);
        } else {
            shown.append(text.substr(0, length));
            text.remove_prefix(length);
        }
        // An escape counts once, though it adds four characters.
        ++characters;
    }
    if (alreadyCut) shown += Ellipsis;
    return shown;
}

std::string QuotedText(std::string_view text, bool alreadyCut) {
    return "\"" + ShownText(text, MostShownCharacters, alreadyCut) + "\"";
}

}  // namespace tools
