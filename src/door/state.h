// The door subsystem's state in one place: what the bulletin board says of the caller, the
// address level, and the call's limits and their notice. One assignment (State = {}) sets it
// afresh.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/problem.h"
#include "platform/terminal/video.h"

namespace door {

// The most lines of a door file that are read (DOOR.SYS has 52; the others fewer).
inline constexpr int DoorInfoLineCount = 52;

// The kinds of door file, told apart by the file's name.
enum class DoorFileFormat { Dorinfo, DoorSys, Door32, Unknown };

// What the door file says of the caller's terminal.
enum class Graphics { Unknown, Plain, Ansi };

struct DoorInfo {
    std::array<std::string, DoorInfoLineCount + 1> lines;  // 1 to 52
    std::string userFirstName;
    std::string userLastName;
    std::int16_t securityLevel = 0;
    std::int16_t minutesLeft = 0;
    DoorFileFormat format = DoorFileFormat::Dorinfo;
    int node = 0;  // 0: the file does not say
    Graphics graphics = Graphics::Unknown;
    // The file could not be read (input/output) or does not have its format (bad data), and
    // this says so (for the sysop).
    platform::MaybeProblem problem;
    bool readable = false;  // the file was there and could be read
};

// How a call may end on its own, and where it stands.
enum class LimitEnd { None, Idle, Time };

struct CallLimits {
    int idleMinutes = 0;  // 0: none
    bool timeLimit = false;
    int minutesLeft = 0;  // from the door file, at the start of the call
    std::chrono::steady_clock::time_point start{};
};

// A notice over the screen: the cells it covers as they were, put back when it goes.
struct ShownNotice {
    bool shown = false;
    int row = 0;
    int column = 0;
    std::vector<std::vector<platform::Cell>> covered;
};

struct DoorState {
    DoorInfo caller;                 // read once at start-up, on-line only
    std::int16_t addressLevel = 30;  // streets are shown from this security level up
    CallLimits limits;
    bool idleNoticeShown = false;
    bool timeNoticeShown = false;
    ShownNotice notice;
    LimitEnd endedBy = LimitEnd::None;
};

inline DoorState State;

}  // namespace door
