// The lines of DOOR32.SYS, the door file of today's boards: one table, read by the door and
// written by kestrova-web, so that both keep the same line for the same value.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace platform::door32_file {

// Each line of the file by its number (the first line is 1).
enum class Door32Line : int {
    ConnectionType = 1,  // 0 local, 1 serial, 2 telnet
    SocketHandle = 2,    // the descriptor of the caller's connection (telnet)
    Speed = 3,           // bits per second; 0 on a local or telnet line
    BoardName = 4,       // the board's software and version
    UserRecord = 5,      // the caller's place in the board's user file
    RealName = 6,        // the caller's real name
    Handle = 7,          // the caller's alias on the board
    SecurityLevel = 8,
    MinutesLeft = 9,
    Emulation = 10,  // 0 ASCII, 1 ANSI, 2 AVATAR, 3 RIP, 4 MaxGraphics
    Node = 11,
};

struct Door32LineMeaning {
    Door32Line line;
    std::string_view meaning;
};

// Every line in file order.
inline constexpr std::array<Door32LineMeaning, 11> Door32Lines{{
    {Door32Line::ConnectionType, "connection type"},
    {Door32Line::SocketHandle, "socket handle"},
    {Door32Line::Speed, "speed"},
    {Door32Line::BoardName, "board name and version"},
    {Door32Line::UserRecord, "user record position"},
    {Door32Line::RealName, "real name"},
    {Door32Line::Handle, "handle"},
    {Door32Line::SecurityLevel, "security level"},
    {Door32Line::MinutesLeft, "minutes left"},
    {Door32Line::Emulation, "emulation"},
    {Door32Line::Node, "node"},
}};

inline constexpr std::size_t Door32LineCount = Door32Lines.size();

// The line's number in the file, counted from 1.
constexpr int NumberOf(Door32Line line) { return static_cast<int>(line); }

// The line's place in an array of the lines in file order (from 0).
constexpr std::size_t IndexOf(Door32Line line) {
    return static_cast<std::size_t>(NumberOf(line) - 1);
}

// The table is in file order, one entry a line.
constexpr bool InFileOrder() {
    for (std::size_t i = 0; i < Door32Lines.size(); ++i)
        if (IndexOf(Door32Lines[i].line) != i) return false;
    return true;
}
static_assert(InFileOrder());

}  // namespace platform::door32_file
