// Making call-back tokens, and finding and comparing them.
#include "web/call_back_token.h"

#include <algorithm>

#include "platform/system/random_bytes.h"

namespace web {

// Spells random bytes as hexadecimal and gives the two steps of a lookup: CallBackId cuts out the
// digits that find the call, SameToken then compares the whole. A failed read yields no token.
std::optional<std::string> NewCallBackToken() {
    const std::optional<std::string> bytes =
        platform::random_bytes::ReadRandomBytes(CallBackTokenBytes);
    if (!bytes) return std::nullopt;
    return TokenOfBytes(*bytes);
}

std::string TokenOfBytes(std::string_view bytes) {
    constexpr std::string_view Digits = "0123456789abcdef";
    std::string token;
    for (const char byte : bytes) {
        // Made unsigned first, since a negative char would give a negative index. Byte 0xAF gives
        // 10 and 15, so "af".
        const auto value = static_cast<unsigned char>(byte);
        token += Digits[value >> 4];
        token += Digits[value & 15];
    }
    return token;
}

bool SameToken(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    // Differences are gathered with no early exit, so the time does not show where the first
    // mismatch lies.
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

std::string_view CallBackId(std::string_view token) {
    return token.substr(0, std::min(token.size(), CallBackIdDigits));
}

}  // namespace web
