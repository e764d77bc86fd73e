// The caller's address behind trusted proxies, read from X-Forwarded-For right to left.
#include "web/forwarded_for.h"

#include <arpa/inet.h>

#include <algorithm>

namespace web {
namespace {

// The first ten bytes of an IPv4-mapped IPv6 address are zero, the next two 0xff.
constexpr std::array<unsigned char, 12> MappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
constexpr std::string_view ListBlanks = " \t";

bool IsMapped(const IpAddress& address) {
    return std::equal(MappedPrefix.begin(), MappedPrefix.end(), address.begin());
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(ListBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(ListBlanks) - first + 1);
}

// The list's elements, left to right, empty ones left out ("a, , b" is a and b).
std::vector<std::string_view> ListElements(const std::vector<std::string_view>& values) {
    std::vector<std::string_view> elements;
    for (std::string_view rest : values) {
        for (;;) {
            const std::size_t comma = rest.find(',');
            const std::string_view element = Trimmed(rest.substr(0, comma));
            if (!element.empty()) elements.push_back(element);
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return elements;
}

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

bool IsTrustedProxy(const IpAddress& address, const std::vector<IpAddress>& trustedProxies) {
    return std::find(trustedProxies.begin(), trustedProxies.end(), address) != trustedProxies.end();
}

CallerAddress CallerOf(const IpAddress& peer, const std::vector<std::string_view>& forwardedFor,
                       const std::vector<IpAddress>& trustedProxies) {
    const std::vector<std::string_view> elements = ListElements(forwardedFor);
    if (elements.empty()) return {peer, Forwarding::None};
    if (!IsTrustedProxy(peer, trustedProxies)) return {peer, Forwarding::Ignored};
    CallerAddress caller{peer, Forwarding::Forwarded};
    for (auto element = elements.rbegin(); element != elements.rend(); ++element) {
        const std::optional<IpAddress> named = ReadIpAddress(*element);
        if (!named) return {caller.address, Forwarding::Unreadable};
        caller.address = *named;
        if (!IsTrustedProxy(caller.address, trustedProxies)) break;
    }
    return caller;
}

}  // namespace web
