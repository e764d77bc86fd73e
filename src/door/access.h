// Caller access: whether street addresses may be shown, and the caller's access screen.
#pragma once

#include <cstdint>
#include <string>

namespace door {

inline constexpr std::int16_t AddressSecurityLevel = 30;

// True off-line; on-line when the caller's security level is at least AddressSecurityLevel.
bool AddressVisible();

// On-line, after the opening screen: who the board says the caller is, the minutes left and
// whether addresses will be shown; waits for a key.
void AccessScreen();

// A number written on its own: a blank in front of 0 and above, "-" in front of the negative.
std::string SignedNumberText(int value);

}  // namespace door
