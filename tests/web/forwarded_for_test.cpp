// The caller behind kestrova-web's trusted proxies: numeric addresses read and written, and
// X-Forwarded-For believed from a trusted proxy only, read from the right.
#include "web/forwarded_for.h"

#include <gtest/gtest.h>

namespace web {
namespace {

// The written form is the same however the input is spelled: "[2001:DB8:0:0::1]" loses its
// brackets and capitals and comes back as "2001:db8::1". Brackets are accepted around IPv6 only,
// and a port, zone, prefix length or leading space spoils the whole text.
TEST(ForwardedForTest, NumericAddressesAreReadAndWrittenBack) {
    struct Case {
        const char* text;
        const char* written;  // nullptr: not an address
    };
    const Case cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"2001:db8::1", "2001:db8::1"},
        {"[2001:DB8:0:0::1]", "2001:db8::1"},
        {"::ffff:192.0.2.7", "192.0.2.7"},  // an IPv4 caller of a dual-stack socket
        {"::1", "::1"},
        {"localhost", nullptr},
        {"192.0.2", nullptr},
        {"192.0.2.7:443", nullptr},
        {"[192.0.2.7]", nullptr},
        {"fe80::1%eth0", nullptr},
        {"10.0.0.0/8", nullptr},
        {" 192.0.2.7", nullptr},
        {"", nullptr},
        {"[]", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<IpAddress> read = ReadIpAddress(c.text);
        if (c.written == nullptr) {
            EXPECT_FALSE(read) << c.text;
        } else {
            // Ends the test on a failed read, because the next line dereferences the optional.
            ASSERT_TRUE(read) << c.text;
            EXPECT_EQ(IpAddressText(*read), c.written) << c.text;
        }
    }
}

// One 16-byte form serves both families, so plain equality matches an IPv4 address however it was
// spelled.
TEST(ForwardedForTest, AnIpv4AddressIsHeldInItsMappedForm) {
    EXPECT_EQ(ReadIpAddress("192.0.2.7"),
              (IpAddress{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 0, 2, 7}));
    EXPECT_EQ(ReadIpAddress("192.0.2.7"), ReadIpAddress("::ffff:192.0.2.7"));
}

// The ASSERT macros can't be used in a function that returns a value, so a bad literal is reported
// and the test goes on with an all-zero address.
IpAddress Address(const char* text) {
    const std::optional<IpAddress> read = ReadIpAddress(text);
    EXPECT_TRUE(read) << text;
    return read.value_or(IpAddress{});
}

// Each forwardedFor entry is one header line, in order, and may hold several comma-separated
// addresses.
struct CallerCase {
    const char* what;
    const char* peer;
    std::vector<std::string_view> forwardedFor;
    const char* caller;
    Forwarding forwarding;
};

TEST(ForwardedForTest, TheCallerIsTheRightMostAddressThatIsNoTrustedProxy) {
    const std::vector<IpAddress> trusted{Address("127.0.0.1"), Address("10.0.0.2")};
    const CallerCase cases[] = {
        {"no header", "127.0.0.1", {}, "127.0.0.1", Forwarding::None},
        {"an empty header", "127.0.0.1", {" , "}, "127.0.0.1", Forwarding::None},
        {"from the proxy", "127.0.0.1", {"203.0.113.9"}, "203.0.113.9", Forwarding::Forwarded},
        {"a caller's own claim, then what the proxy saw",
         "127.0.0.1",
         {"198.51.100.1, 203.0.113.9"},
         "203.0.113.9",
         Forwarding::Forwarded},
        {"two trusted proxies, the header over two lines",
         "127.0.0.1",
         {"198.51.100.1,203.0.113.9", "\t10.0.0.2 "},
         "203.0.113.9",
         Forwarding::Forwarded},
        {"an IPv6 caller, bracketed",
         "127.0.0.1",
         {"[2001:db8::7]"},
         "2001:db8::7",
         Forwarding::Forwarded},
        {"only trusted proxies: the left-most",
         "127.0.0.1",
         {"10.0.0.2"},
         "10.0.0.2",
         Forwarding::Forwarded},
        {"from anyone else", "127.0.0.3", {"203.0.113.9"}, "127.0.0.3", Forwarding::Ignored},
        {"from anyone else, no header", "127.0.0.3", {}, "127.0.0.3", Forwarding::None},
        {"not an address where the caller would be",
         "127.0.0.1",
         {"203.0.113.9, unknown"},
         "127.0.0.1",
         Forwarding::Unreadable},
        {"not an address behind a second trusted proxy",
         "127.0.0.1",
         {"203.0.113.9:4711, 10.0.0.2"},
         "10.0.0.2",
         Forwarding::Unreadable},
        {"not an address left of the caller: never read",
         "127.0.0.1",
         {"unknown, 203.0.113.9"},
         "203.0.113.9",
         Forwarding::Forwarded},
    };
    for (const CallerCase& c : cases) {
        const CallerAddress caller = CallerOf(Address(c.peer), c.forwardedFor, trusted);
        EXPECT_EQ(IpAddressText(caller.address), c.caller) << c.what;
        EXPECT_EQ(caller.forwarding, c.forwarding) << c.what;
    }
}

// Even a loopback peer needs listing to be trusted. Ignored, unlike None, records that a header
// was there.
TEST(ForwardedForTest, WithNoTrustedProxyTheHeaderIsNeverBelieved) {
    const CallerAddress caller = CallerOf(Address("127.0.0.1"), {"203.0.113.9"}, {});
    EXPECT_EQ(IpAddressText(caller.address), "127.0.0.1");
    EXPECT_EQ(caller.forwarding, Forwarding::Ignored);
}

TEST(ForwardedForTest, AMappedPeerIsTrustedAsItsIpv4Address) {
    const CallerAddress caller =
        CallerOf(Address("::ffff:127.0.0.1"), {"203.0.113.9"}, {Address("127.0.0.1")});
    EXPECT_EQ(IpAddressText(caller.address), "203.0.113.9");
    EXPECT_EQ(caller.forwarding, Forwarding::Forwarded);
}

}  // namespace
}  // namespace web
