// The groups kestrova-web counts callers in for its per-address limits: IPv4 addresses alone,
// IPv6 ones by their /64, IPv4-mapped ones as the IPv4 address.
#include "web/address_group.h"

#include <gtest/gtest.h>

namespace web {
namespace {

TEST(AddressGroupTest, AnIpv4AddressIsItsOwnGroup) {
    EXPECT_EQ(AddressGroup(std::array<unsigned char, 4>{127, 0, 0, 1}), "127.0.0.1");
    EXPECT_EQ(AddressGroup(std::array<unsigned char, 4>{192, 0, 2, 255}), "192.0.2.255");
}

struct Ipv6Case {
    std::array<unsigned char, 16> address;
    const char* group;
};

TEST(AddressGroupTest, AnIpv6AddressGoesWithItsSlash64) {
    const Ipv6Case cases[] = {
        // 2001:db8:1:2::1 and 2001:db8:1:2:ffff:ffff:ffff:ffff: one network.
        {{0x20, 0x01, 0x0d, 0xb8, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1}, "2001:db8:1:2::/64"},
        {{0x20, 0x01, 0x0d, 0xb8, 0, 1, 0, 2, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
         "2001:db8:1:2::/64"},
        // 2001:db8:1:3::1: the next network.
        {{0x20, 0x01, 0x0d, 0xb8, 0, 1, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1}, "2001:db8:1:3::/64"},
        // ::1, the loopback address.
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "0:0:0:0::/64"},
        // fe80::abcd:1234:5678:9abc, a link-local one.
        {{0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0xab, 0xcd, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc},
         "fe80:0:0:0::/64"},
        // ::ffff:192.0.2.7, an IPv4 caller of a dual-stack socket.
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 0, 2, 7}, "192.0.2.7"},
    };
    for (const Ipv6Case& c : cases) EXPECT_EQ(AddressGroup(c.address), c.group) << c.group;
}

}  // namespace
}  // namespace web
