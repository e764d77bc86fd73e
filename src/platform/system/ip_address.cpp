// Numeric IP addresses read and written, with the C library's own parser (inet_pton).
#include "platform/system/ip_address.h"

#include <arpa/inet.h>

#include <algorithm>

namespace platform::ip_address {
namespace {

// The first ten bytes of an IPv4-mapped IPv6 address are zero, the next two 0xff.
constexpr std::array<unsigned char, 12> MappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

bool IsMapped(const IpAddress& address) {
    return std::equal(MappedPrefix.begin(), MappedPrefix.end(), address.begin());
}

constexpr unsigned char LoopbackNetwork = 127;

}  // namespace

std::optional<IpAddress> ReadIpAddress(std::string_view text) {
    if (text.size() > 2 && text.front() == '[' && text.back() == ']') {
        text = text.substr(1, text.size() - 2);
        if (text.find(':') == std::string_view::npos) return std::nullopt;  // "[192.0.2.7]"
    }
    if (text.empty() || text.size() > INET6_ADDRSTRLEN) return std::nullopt;
    const std::string terminated(text);
    IpAddress address{};
    std::array<unsigned char, 4> v4{};
    if (inet_pton(AF_INET, terminated.c_str(), v4.data()) == 1) {
        std::copy(MappedPrefix.begin(), MappedPrefix.end(), address.begin());
        std::copy(v4.begin(), v4.end(), address.begin() + MappedPrefix.size());
        return address;
    }
    if (inet_pton(AF_INET6, terminated.c_str(), address.data()) == 1) return address;
    return std::nullopt;
}

std::string IpAddressText(const IpAddress& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (IsMapped(address))
        inet_ntop(AF_INET, address.data() + MappedPrefix.size(), text, sizeof text);
    else
        inet_ntop(AF_INET6, address.data(), text, sizeof text);
    return text;
}

bool IsIpv4(const IpAddress& address) { return IsMapped(address); }

bool IsLoopback(const IpAddress& address) {
    if (IsMapped(address)) return address[MappedPrefix.size()] == LoopbackNetwork;
    IpAddress ownLoopback{};  // ::1
    ownLoopback.back() = 1;
    return address == ownLoopback;
}

}  // namespace platform::ip_address
