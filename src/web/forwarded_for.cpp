// The caller's address behind trusted proxies, read from X-Forwarded-For right to left.
#include "web/forwarded_for.h"

#include <algorithm>

#include "platform/system/ascii_text.h"

namespace web {

using platform::ascii_text::Trimmed;

namespace {

// Finds the address a request counts for. The header values are joined into one list, then walked
// from the right, the end nearest the server, for as long as the addresses are trusted proxies.
constexpr std::string_view ListBlanks = " \t";

// The list's elements, left to right, empty ones left out ("a, , b" is a and b).
std::vector<std::string_view> ListElements(const std::vector<std::string_view>& values) {
    std::vector<std::string_view> elements;
    for (std::string_view rest : values) {
        for (;;) {
            const std::size_t comma = rest.find(',');
            // Without a comma the length is npos, which takes all that remains.
            const std::string_view element = Trimmed(rest.substr(0, comma), ListBlanks);
            if (!element.empty()) elements.push_back(element);
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return elements;
}

}  // namespace

bool IsTrustedProxy(const IpAddress& address, const std::vector<IpAddress>& trustedProxies) {
    return std::find(trustedProxies.begin(), trustedProxies.end(), address) != trustedProxies.end();
}

CallerAddress CallerOf(const IpAddress& peer, const std::vector<std::string_view>& forwardedFor,
                       const std::vector<IpAddress>& trustedProxies) {
    const std::vector<std::string_view> elements = ListElements(forwardedFor);
    if (elements.empty()) return {peer, Forwarding::None};
    // Only a trusted proxy's word counts; from another peer the header changes nothing.
    if (!IsTrustedProxy(peer, trustedProxies)) return {peer, Forwarding::Ignored};
    CallerAddress caller{peer, Forwarding::Forwarded};
    // With "A, B, P" and P a trusted proxy, P is passed, B ends the walk and A is never read. If
    // all are trusted, the leftmost is the answer.
    for (auto element = elements.rbegin(); element != elements.rend(); ++element) {
        const std::optional<IpAddress> named = ReadIpAddress(*element);
        // Falls back to the last address read, or the peer if there was none.
        if (!named) return {caller.address, Forwarding::Unreadable};
        caller.address = *named;
        if (!IsTrustedProxy(caller.address, trustedProxies)) break;
    }
    return caller;
}

}  // namespace web
