// The escaping every log of the project uses for bytes that come from outside.
#include "platform/system/log_text.h"

namespace platform::log_text {

std::string Escaped(std::string_view text, std::size_t longest, Quotes quotes) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : text.substr(0, longest)) {
        const auto byte = static_cast<unsigned char>(c);
        if ((quotes == Quotes::Escaped && c == '"') || c == '\\') {
            shown += '\\';
            shown += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            shown += "\\x";
            shown += Hex[byte >> 4];
            shown += Hex[byte & 0xF];
        }
    }
    return text.size() > longest ? shown + "..." : shown;
}

}  // namespace platform::log_text
