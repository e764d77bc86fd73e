// The groups of caller addresses that kestrova-web's per-address limits count in.
#include "web/address_group.h"

#include <algorithm>
#include <cstdio>

namespace web {
namespace {

// The first ten bytes of an IPv4-mapped IPv6 address are zero, the next two 0xff.
constexpr std::array<unsigned char, 12> MappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

bool IsMapped(const std::array<unsigned char, 16>& v6) {
    return std::equal(MappedPrefix.begin(), MappedPrefix.end(), v6.begin());
}

}  // namespace

std::string AddressGroup(const std::array<unsigned char, 4>& v4) {
    return std::to_string(v4[0]) + "." + std::to_string(v4[1]) + "." + std::to_string(v4[2]) + "." +
           std::to_string(v4[3]);
}

std::string AddressGroup(const std::array<unsigned char, 16>& v6) {
    if (IsMapped(v6))
        return AddressGroup(std::array<unsigned char, 4>{v6[12], v6[13], v6[14], v6[15]});
    std::string group;
    for (std::size_t field = 0; field < 4; ++field) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%x:", (v6[2 * field] << 8) | v6[2 * field + 1]);
        group += hex;
    }
    return group + ":/64";
}

}  // namespace web
