// The board's address as the command line gives it, and which addresses are this machine's own
// loopback (the only ones --connect reaches unless told otherwise).
#include "platform/system/board_connection.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system/ip_address.h"

namespace {

using platform::board_connection::BoardAddressText;
using platform::board_connection::ReadBoardAddress;
using platform::ip_address::IsLoopback;
using platform::ip_address::ReadIpAddress;

TEST(BoardConnection, LoopbackIs127Slash8AndColonColonOne) {
    struct Case {
        const char* address;
        bool loopback;
    };
    const Case cases[] = {
        {"127.0.0.1", true},    {"127.255.255.254", true},
        {"127.0.0.0", true},    {"::ffff:127.0.0.2", true},
        {"::1", true},          {"126.255.255.255", false},
        {"128.0.0.1", false},   {"0.0.0.0", false},
        {"192.0.2.7", false},   {"10.127.0.1", false},
        {"::", false},          {"::2", false},
        {"::127.0.0.1", false}, {"2001:db8::1", false},
        {"fe80::1", false},
    };
    for (const Case& c : cases) {
        const auto address = ReadIpAddress(c.address);
        // The address is dereferenced next, so a text that cannot be read has to end the test
        // here.
        ASSERT_TRUE(address) << c.address;
        EXPECT_EQ(IsLoopback(*address), c.loopback) << c.address;
    }
}

TEST(BoardConnection, TheAddressIsHostColonPortAndIsWrittenBackTheSameWay) {
    struct Case {
        const char* text;
        const char* written;  // nullptr: not an address
    };
    const Case cases[] = {
        {"127.0.0.1:2000", "127.0.0.1:2000"},
        {"localhost:1", "127.0.0.1:1"},
        {"127.0.0.1:65535", "127.0.0.1:65535"},
        {"127.0.0.1:00080", "127.0.0.1:80"},
        {"[::1]:2000", "[::1]:2000"},
        {"[2001:db8::1]:23", "[2001:db8::1]:23"},
        {"[::ffff:192.0.2.7]:23", "192.0.2.7:23"},
        {"127.0.0.1:0", nullptr},
        {"127.0.0.1:65536", nullptr},
        {"127.0.0.1:100000", nullptr},
        {"127.0.0.1:", nullptr},
        {"127.0.0.1", nullptr},
        {"2000", nullptr},
        {"::1:2000", nullptr},
        {"[127.0.0.1]:2000", nullptr},
        {"[::1]2000", nullptr},
        {"LOCALHOST:2000", nullptr},
        {"board.example:2000", nullptr},
        {"127.0.0.1:+80", nullptr},
        {"127.0.0.1: 80", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const auto board = ReadBoardAddress(c.text);
        if (c.written == nullptr) {
            EXPECT_FALSE(board) << c.text;
            // A refused text leaves no address to write back, so the rest of the loop is skipped.
            continue;
        }
        ASSERT_TRUE(board) << c.text;
        EXPECT_EQ(BoardAddressText(*board), c.written);
    }
}

}  // namespace
