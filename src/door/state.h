// The door subsystem's state in one place: what the bulletin board says of the caller. One
// assignment (State = {}) sets it afresh; Caller is the name the screens use.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace door {

inline constexpr int DoorInfoLineCount = 13;

struct DoorInfo {
    std::array<std::string, DoorInfoLineCount + 1> lines;  // 1 to 13
    std::string UserFirstName;
    std::string UserLastName;
    std::int16_t SecurityLevel = 0;
    std::int16_t MinutesLeft = 0;
};

struct DoorState {
    DoorInfo Caller;  // read once at start-up, on-line only
};

inline DoorState State;

inline DoorInfo& Caller = State.Caller;

}  // namespace door
