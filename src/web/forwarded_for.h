// Who a request comes from when a proxy in front passes it on: the address its X-Forwarded-For
// names, believed only from the proxies the server is told to trust.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/ip_address.h"

namespace web {

// The header each proxy adds the address it was called from to.
inline constexpr std::string_view ForwardedForField = "X-Forwarded-For";

using platform::ip_address::IpAddress;
using platform::ip_address::IpAddressText;
using platform::ip_address::ReadIpAddress;

bool IsTrustedProxy(const IpAddress& address, const std::vector<IpAddress>& trustedProxies);

enum class Forwarding {
    None,        // no X-Forwarded-For: the connection's own address
    Forwarded,   // from a trusted proxy: the address it names
    Ignored,     // X-Forwarded-For from an address that is no trusted proxy
    Unreadable,  // from a trusted proxy, but what it names is no address: the proxy's own
};

struct CallerAddress {
    IpAddress address{};
    Forwarding forwarding = Forwarding::None;
};

// The caller of a request that came from `peer` with these X-Forwarded-For values (each field
// line's, in order): from the peer leftwards, the first address that is no trusted proxy, since
// each proxy adds the address it was called from at the right and only the trusted ones are
// believed. When every one is trusted, the left-most.
CallerAddress CallerOf(const IpAddress& peer, const std::vector<std::string_view>& forwardedFor,
                       const std::vector<IpAddress>& trustedProxies);

}  // namespace web
