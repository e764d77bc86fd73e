// What one web call is made of, apart from the network: the door's file, command line and
// environment, and the call's lines in the log.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/forwarded_for.h"
#include "web/web_settings.h"

namespace web {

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

// Text the caller sent (a header, say) as the log shows it: in quotes, at most 100 bytes, every
// byte outside printable ASCII, every quote and backslash escaped as in the doors' call log.
std::string QuotedForLog(std::string_view callerText);

// The door's exit status when the system had no room for its call (it could not start its
// thread); the door has told the caller the lines are busy, and the server says so too.
inline constexpr int DoorNoRoomStatus = 3;

// How the door ended, for the call's last log line: its exit status, or the signal that ended
// it (`signal` 0 when it exited).
std::string DoorEndText(int exitStatus, int signal);

// What a call's start line says of the proxy in front: `proxy` is the address the connection
// came from, `values` the X-Forwarded-For fields of its request as they came.
std::string ForwardingNote(Forwarding forwarding, const std::vector<std::string_view>& values,
                           std::string_view proxy);

// What one call holds: tasks (its door, a process and a thread) and the server's descriptors
// (the caller's socket and the door's line).
inline constexpr long TasksPerCall = 2;
inline constexpr long DescriptorsPerCall = 2;

// A line for each of the two limits (tasks, descriptors) that cannot hold `maxCallers` calls
// and `otherConnections` connections that are not calls besides: what it holds and what to
// raise. Nothing for a limit that is not there. The calls a descriptor limit holds are counted
// from the server's `openDescriptors` (when known) with no other connection open: fewer fit
// while pages load.
std::vector<std::string> LimitWarnings(int maxCallers, int otherConnections,
                                       std::optional<long> taskLimit,
                                       std::optional<long> descriptorLimit,
                                       std::optional<long> openDescriptors = std::nullopt);

// Descriptors the server needs for `maxCallers` calls and `otherConnections` other connections.
long DescriptorsNeeded(int maxCallers, int otherConnections);

// One line of the log: "2026-12-21 03:04:05 UTC 127.0.0.1 call ended: caller hung up after 12 s".
std::string LogLine(long long unixSeconds, std::string_view address, std::string_view text);

}  // namespace web
