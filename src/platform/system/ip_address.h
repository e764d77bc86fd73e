// Numeric IP addresses as 16 bytes: read from text ("192.0.2.7", "2001:db8::1") and written back.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace platform::ip_address {

// An IPv4 or IPv6 address in 16 bytes; an IPv4 one in its IPv4-mapped form (::ffff:a.b.c.d).
using IpAddress = std::array<unsigned char, 16>;

// A numeric address: "192.0.2.7", "2001:db8::1" or "[2001:db8::1]"; nothing for anything else
// (names, ports, scope ids).
std::optional<IpAddress> ReadIpAddress(std::string_view text);

// "192.0.2.7" for an IPv4 (or IPv4-mapped) address, "2001:db8::1" for another.
std::string IpAddressText(const IpAddress& address);

// True for an IPv4 address (held in its IPv4-mapped form).
bool IsIpv4(const IpAddress& address);

// True for an address of this machine's own loopback: 127.0.0.0/8 and ::1.
bool IsLoopback(const IpAddress& address);

}  // namespace platform::ip_address
