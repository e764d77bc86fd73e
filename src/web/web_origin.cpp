// Origins and Host headers read into one normal form and compared.
#include "web/web_origin.h"

#include <array>
#include <charconv>

#include "platform/system/ascii_text.h"

namespace web {

using platform::ascii_text::LowerAscii;

namespace {

// Turns origin and Host texts into comparable values and matches them against an allowed list.
// ReadOrigin cuts off the scheme and hands the rest to ReadHostAndPort, which HostAllowed also
// uses, so both headers go through the same host and port rules. An origin gets its scheme's
// default port at once, while a Host header names no scheme, so its missing port is filled in per
// allowed origin. Text that does not parse matches nothing.
struct SchemePort {
    std::string_view scheme;
    unsigned port;
};
constexpr std::array<SchemePort, 2> Schemes{{{"http", 80}, {"https", 443}}};

unsigned DefaultPort(std::string_view scheme) {
    for (const SchemePort& known : Schemes)
        if (known.scheme == scheme) return known.port;
    // No origin from ReadOrigin has port 0, so an unknown scheme matches none of them.
    return 0;
}

bool ReadPort(std::string_view text, unsigned& port) {
    unsigned number = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first non-digit, so "80/" is caught by the end check; a number too
    // big for unsigned sets fault. On failure the caller's port stays untouched.
    if (text.empty() || fault != std::errc{} || end != text.data() + text.size() || number == 0 ||
        number > 65535)
        return false;
    port = number;
    return true;
}

struct HostAndPort {
    std::string host;              // small letters; brackets kept for IPv6
    std::optional<unsigned> port;  // as written
};

// "name", "name:port", "[v6]" or "[v6]:port"; names of letters, digits, dots and dashes.
std::optional<HostAndPort> ReadHostAndPort(std::string_view text) {
    // Must outlive rest, which is only a view into it; the host is copied out before returning.
    const std::string lowered = LowerAscii(text);
    std::string_view rest = lowered;
    HostAndPort read;
    if (rest.starts_with('[')) {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos || close < 3) return std::nullopt;
        read.host = rest.substr(0, close + 1);
        // The first character outside the address set must be the closing bracket itself: "[::1]"
        // finds it at 4, the last index, while "[::g]" stops at 3.
        if (read.host.find_first_not_of("0123456789abcdef:.", 1) != read.host.size() - 1)
            return std::nullopt;
        rest.remove_prefix(close + 1);
    } else {
        const std::size_t colon = rest.find(':');
        read.host = rest.substr(0, colon);
        if (read.host.empty() || read.host.find_first_not_of(
                                     "abcdefghijklmnopqrstuvwxyz0123456789.-") != std::string::npos)
            return std::nullopt;
        rest.remove_prefix(read.host.size());
    }
    if (rest.empty()) return read;
    unsigned port = 0;
    // A bare colon, as in "name:", fails here because ReadPort refuses empty text.
    if (rest.front() != ':' || !ReadPort(rest.substr(1), port)) return std::nullopt;
    read.port = port;
    return read;
}

}  // namespace

std::optional<Origin> ReadOrigin(std::string_view text) {
    const std::size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string_view::npos) return std::nullopt;
    const std::string scheme = LowerAscii(text.substr(0, schemeEnd));
    for (const SchemePort& known : Schemes) {
        if (scheme != known.scheme) continue;
        const std::optional<HostAndPort> hostAndPort = ReadHostAndPort(text.substr(schemeEnd + 3));
        if (!hostAndPort) return std::nullopt;
        return Origin{scheme, hostAndPort->host, hostAndPort->port.value_or(known.port)};
    }
    return std::nullopt;
}

std::vector<std::string> OwnOrigins(std::string_view listenHost, unsigned port) {
    const std::string suffix = ":" + std::to_string(port);
    std::vector<std::string> origins{"http://127.0.0.1" + suffix, "http://localhost" + suffix,
                                     "http://[::1]" + suffix};
    const bool v6 = listenHost.find(':') != std::string_view::npos;
    const std::string shown = v6 ? "[" + LowerAscii(listenHost) + "]" : std::string(listenHost);
    const bool wildcard = listenHost == "0.0.0.0" || listenHost == "::";
    const std::string own = "http://" + shown + suffix;
    bool known = wildcard;
    for (const std::string& origin : origins) known = known || origin == own;
    if (!known) origins.push_back(own);
    return origins;
}

bool OriginAllowed(std::string_view origin, const std::vector<Origin>& allowed) {
    const std::optional<Origin> read = ReadOrigin(origin);
    if (!read) return false;
    for (const Origin& each : allowed)
        if (each == *read) return true;
    return false;
}

bool HostAllowed(std::string_view host, const std::vector<Origin>& allowed) {
    const std::optional<HostAndPort> read = ReadHostAndPort(host);
    if (!read) return false;
    for (const Origin& each : allowed) {
        if (each.host != read->host) continue;
        if (read->port.value_or(DefaultPort(each.scheme)) == each.port) return true;
    }
    return false;
}

}  // namespace web
