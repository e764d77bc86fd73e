// Open descriptors handed to the program: the standard pair, whether one is a connected stream
// socket (the caller's line a board hands over), and keeping one from the programs started.
#pragma once

namespace platform::descriptors {

inline constexpr int StandardInput = 0;
inline constexpr int StandardOutput = 1;

// True when `fd` is an open socket.
bool IsSocket(int fd);

// True when `fd` is an open stream socket with a peer.
bool IsConnectedStreamSocket(int fd);

// TCP keep-alive on a caller's socket: after this many seconds without traffic the system probes
// the peer, every interval, and gives the line up after that many probes unanswered, so a dead
// link is found within about four minutes of going quiet and the call ends as a hang-up.
inline constexpr int KeepAliveIdleSeconds = 120;
inline constexpr int KeepAliveIntervalSeconds = 30;
inline constexpr int KeepAliveProbes = 4;
// Data sent and not acknowledged for this long gives the line up as well (TCP_USER_TIMEOUT):
// keep-alive never starts while the screen is being written (the clock's second-by-second
// bytes keep a dead line retransmitting), and retransmission alone would take a quarter of an
// hour. With keep-alive probing, an unanswered probe past this long ends it too.
inline constexpr int UnacknowledgedSeconds = 60;

// Turns keep-alive on for `fd` when it is a socket (with the timings above on TCP, and the
// time-out for unacknowledged data); false when it is not a socket or the system refused.
bool KeepAlive(int fd);

// The error pending on a socket (SO_ERROR, which reading it clears), or 0.
int PendingSocketError(int fd);

// The end of a caller's line that is a socket, after the last write: everything written is
// given time to be taken by the far end before the program lets go of the line. A socket closed
// with input unread is answered with a reset, and that throws away what is still on its way
// out (held back for the far end's acknowledgement, or not sent yet): a caller whose keys kept
// coming would lose the last screen. So the input is read and dropped until the far end has
// acknowledged all that was written (or the line has ended), for at most this long: a caller
// who keeps sending does not hold the door. The socket is not shut down: a board that handed it
// over may still speak on it after the door. Nothing happens when `outputFd` is not a socket.
inline constexpr int LineEndWaitMilliseconds = 2000;
void LetLineEnd(int inputFd, int outputFd);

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
