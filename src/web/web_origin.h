// The origins whose pages may call, and the host names this server answers for: read from the
// configuration, compared the way browsers write them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web {

// An origin as compared: scheme and host in small letters, the port always there (80 for
// http, 443 for https when the text left it out). An IPv6 host keeps its brackets.
struct Origin {
    std::string scheme;
    std::string host;
    unsigned port = 0;
    bool operator==(const Origin&) const = default;
};

// "scheme://host[:port]" with http or https and nothing after the port; nothing otherwise.
std::optional<Origin> ReadOrigin(std::string_view text);

// The origins a server listening on HOST:PORT allows when none are configured: its own
// loopback forms (http://127.0.0.1:PORT, http://localhost:PORT, http://[::1]:PORT) and, for
// another address that is not the wildcard, http://HOST:PORT.
std::vector<std::string> OwnOrigins(std::string_view listenHost, unsigned port);

// The WebSocket's Origin header against the allowed origins. A missing or unreadable Origin
// (a page opened from a file says "null") fails.
bool OriginAllowed(std::string_view origin, const std::vector<Origin>& allowed);

// The request's Host header ("name", "name:port", "[v6]:port") names an allowed origin's host
// and port; without a port it means the origin's default port.
bool HostAllowed(std::string_view host, const std::vector<Origin>& allowed);

}  // namespace web
