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

// Which of the standard descriptors 0, 1 and 2 were closed when the program was started.
struct StandardDescriptors {
    bool inputClosed = false;
    bool outputClosed = false;
    bool errorClosed = false;
};

// Puts /dev/null in the place of each closed standard descriptor, so that nothing the program
// opens later (a pipe, a file) takes the number of standard input or output. Called first of
// all, before anything else is opened; remembers what it found.
StandardDescriptors OpenStandardDescriptors();
// What OpenStandardDescriptors found (nothing closed when it was never called).
StandardDescriptors StandardDescriptorsAtStart();

}  // namespace platform::descriptors
