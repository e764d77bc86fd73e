// kestrova-web's command line: where it listens, which door it starts for each caller and with
// what, and the limits that keep it safe on a network.
#pragma once

#include <string>
#include <vector>

#include "forwarded_for.h"
#include "platform/system/problem.h"

namespace web {

struct ListenAddress {
    std::string host = "127.0.0.1";  // an IPv4 or IPv6 address, never a name
    unsigned short port = 8080;
};

struct WebSettings {
    ListenAddress listen;
    // Empty: the listen address's own origins (see web_origin.h), nothing else.
    std::vector<std::string> allowedOrigins;
    std::string door;               // the kestrova program
    std::string databaseDir = ".";  // the door's --dir
    std::string pageDir;            // the page's files
    std::string callerName = "Web Caller";
    int webLevel = 0;
    int minutesLeft = 60;  // also the door's --time-limit
    int idleMinutes = 10;  // the door's --idle-minutes; 0: no limit
    int maxCallers = 100;
    int maxPerAddress = 4;
    // How long a call's door keeps running for its caller to come back after the line drops;
    // 0: a dropped line ends the call at once.
    int resumeMinutes = 2;
    // The proxies in front whose X-Forwarded-For names the caller; from anyone else it is
    // ignored.
    std::vector<IpAddress> trustedProxies;
    std::string log = "-";  // this server's own lines; "-" is standard error
    std::string doorLog;    // the door's --log; empty: not given to the door
    bool showHelp = false;
    bool showVersion = false;
};

struct ParsedWebSettings {
    WebSettings settings;
    platform::MaybeProblem problem;  // BadData naming what was not understood
};

// `defaultDoor` and `defaultPageDir` are where the installed program finds the door and the page.
ParsedWebSettings ParseWebSettings(const std::vector<std::string>& arguments,
                                   const std::string& defaultDoor,
                                   const std::string& defaultPageDir);

// --kestrova, --dir, --page-dir, --log and --door-log (a file, not "-") as absolute paths: a
// relative one is taken from `workingDirectory`, the server's at start, since the doors run
// elsewhere.
void ResolveRelativePaths(WebSettings& settings, const std::string& workingDirectory);

// "ADDR:PORT" with an IPv4 address or a bracketed IPv6 one ("[::1]:8080").
bool ReadListenAddress(const std::string& text, ListenAddress& address);

std::string WebUsageText();
std::string WebVersionText();

}  // namespace web
