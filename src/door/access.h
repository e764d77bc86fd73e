// Caller access: whether street addresses may be shown, and the caller's access screen.
#pragma once

#include <cstdint>
#include <string>

namespace door {

// The security level from which street names are shown, unless --address-level says.
inline constexpr std::int16_t AddressSecurityLevel = 30;

// True off-line; on-line when the caller's security level is at least the address level.
bool AddressVisible();
// The address level of this run (held to the range of a security level).
void SetAddressLevel(int level);

// On-line, after the opening screen: who the board says the caller is, the minutes left and
// whether addresses will be shown; waits for a key.
void AccessScreen();

// A number written on its own: a blank in front of 0 and above, "-" in front of the negative.
std::string SignedNumberText(int value);

}  // namespace door
