// A call's call-back token: what a caller whose line dropped shows to take the call back. It is
// unguessable bytes in hexadecimal; its first digits name the call, so that the call is found
// without a secret being compared, and the whole is then compared in constant time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace web {

inline constexpr std::size_t CallBackTokenBytes = 32;
inline constexpr std::size_t CallBackIdDigits = 16;

// A new token from the kernel's random source; nothing when the system gives no random bytes.
std::optional<std::string> NewCallBackToken();

// The token of `bytes`: each byte as two lowercase hexadecimal digits.
std::string TokenOfBytes(std::string_view bytes);

// Whether two tokens are the same, in a time that depends on their length only.
bool SameToken(std::string_view a, std::string_view b);

// The digits that name a token's call: its first CallBackIdDigits, or all of a shorter one.
std::string_view CallBackId(std::string_view token);

}  // namespace web
