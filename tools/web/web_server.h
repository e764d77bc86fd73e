// The server of kestrova-web: HTTP for the page's files, a WebSocket per call relayed to a door
// of its own, and the limits and checks in front of both.
#pragma once

#include <ostream>

#include "page_files.h"
#include "web_settings.h"

namespace web {

// Listens and serves until SIGTERM or SIGINT; returns the program's exit status. `log` takes
// this server's own lines (the calls, the refusals, where it listens).
int RunWebServer(const WebSettings& settings, const PageFiles& page, std::ostream& log);

}  // namespace web
