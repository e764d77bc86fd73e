// What the bulletin board says of the caller: the door-information file's lines, the caller's
// name, security level and minutes left. Read once at start-up, on-line only.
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

inline DoorInfo Caller;

}  // namespace door
