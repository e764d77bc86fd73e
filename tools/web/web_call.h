// What one web call is made of, apart from the network: the origin check, the door's file,
// command line and environment, and the call's line in the log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "web_settings.h"

namespace web {

// The WebSocket's Origin against the allowed origins; with none given, the page must come from
// this server itself: http:// or https:// and the request's own Host. A missing Origin fails.
bool OriginAllowed(std::string_view origin, std::string_view host,
                   const std::vector<std::string>& allowedOrigins);

// The name of the door file in the call's private directory.
inline constexpr std::string_view DoorFileName = "DOOR32.SYS";

// DOOR32.SYS for a web caller: a local line (the door's standard input and output), the caller
// name, the web level and the minutes left.
std::string DoorFileText(const WebSettings& settings);

// The door's command line for a call whose door file is at `doorFile`. The door starts in the
// call's private directory (the door file's), so nothing of it lands anywhere else.
std::vector<std::string> DoorArguments(const WebSettings& settings, const std::string& doorFile);

// The door's whole environment: nothing of the server's own reaches it.
std::vector<std::string> DoorEnvironment();

// One line of the log: "2026-12-21 03:04:05 UTC 127.0.0.1 call ended: caller hung up after 12 s".
std::string LogLine(long long unixSeconds, std::string_view address, std::string_view text);

}  // namespace web
