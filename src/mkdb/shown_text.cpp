// Escaping and cutting outside text for messages, character by character of UTF-8.
#include "mkdb/shown_text.h"

#include <optional>

#include "platform/terminal/cp437.h"

namespace mkdb {

namespace {

constexpr std::string_view Ellipsis = "\xE2\x80\xA6";

std::string Escaped(unsigned char byte) {
    constexpr std::string_view Digits = "0123456789abcdef";
    return std::string("\\x") + Digits[byte >> 4] + Digits[byte & 15];
}

// The length of the well-formed UTF-8 character at the start of `text`, 0 when there is none
// or when it is a C1 control (shown escaped).
std::size_t CharacterLength(std::string_view text) {
    std::size_t length = 0;
    const std::optional<char32_t> code = platform::cp437::DecodeUtf8(text, length);
    if (!code || (*code >= 0x80 && *code <= 0x9F)) return 0;
    return length;
}

}  // namespace

std::string ShownText(std::string_view text, std::size_t most, bool alreadyCut) {
    std::string shown;
    std::size_t characters = 0;
    while (!text.empty()) {
        if (characters == most) {
            alreadyCut = true;
            break;
        }
        const std::size_t length = CharacterLength(text);
        const auto byte = static_cast<unsigned char>(text[0]);
        if (length == 0) {
            shown += Escaped(byte);
            text.remove_prefix(1);
        } else if (length == 1 && (byte < 0x20 || byte == 0x7F)) {
            shown += Escaped(byte);
            text.remove_prefix(1);
        } else {
            shown.append(text.substr(0, length));
            text.remove_prefix(length);
        }
        ++characters;
    }
    if (alreadyCut) shown += Ellipsis;
    return shown;
}

std::string QuotedText(std::string_view text, bool alreadyCut) {
    return "\"" + ShownText(text, MostShownCharacters, alreadyCut) + "\"";
}

}  // namespace mkdb
