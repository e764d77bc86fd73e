// Open descriptors handed to the program: the standard pair, whether one is a connected stream
// socket (the caller's line a board hands over), and keeping one from the programs started.
#pragma once

namespace platform::descriptors {

inline constexpr int StandardInput = 0;
inline constexpr int StandardOutput = 1;

// True when `fd` is an open stream socket with a peer.
bool IsConnectedStreamSocket(int fd);

// The descriptor is closed in every program this one starts.
void KeepFromChildren(int fd);

}  // namespace platform::descriptors
