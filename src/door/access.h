// Caller access: whether street addresses may be shown, and the caller's access screen.
#pragma once

#include <cstdint>

namespace door {

inline constexpr std::int16_t AddressSecurityLevel = 30;

// True off-line; on-line when the caller's security level is at least AddressSecurityLevel.
bool AddressVisible();

}  // namespace door
