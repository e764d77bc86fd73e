// How kestrova-web groups callers for its per-address limits: an IPv4 address stands alone, an
// IPv6 address goes with the rest of its /64 (one site's network, which hands out many).
#pragma once

#include <array>
#include <string>

namespace web {

// "192.0.2.7" for 192.0.2.7.
std::string AddressGroup(const std::array<unsigned char, 4>& v4);
// "2001:db8:1:2::/64" for any address of that /64; an IPv4-mapped address (::ffff:192.0.2.7)
// is the IPv4 address's group.
std::string AddressGroup(const std::array<unsigned char, 16>& v6);

}  // namespace web
