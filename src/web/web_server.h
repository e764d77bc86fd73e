// The server of kestrova-web: HTTP for the page's files, a WebSocket per call relayed to a door
// of its own, and the limits and checks in front of both.
#pragma once

#include "web/page_files.h"
#include "web/web_settings.h"

namespace web {

// Listens and serves until SIGTERM or SIGINT (one that came during the start included: they are
// held back until the handler is in place); returns the program's exit status. This server's
// own lines (the calls, the refusals, where it listens) go to the log opened by
// platform::log_file.
int RunWebServer(const WebSettings& settings, const PageFiles& page);

}  // namespace web
