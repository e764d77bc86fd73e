// Programs started on a line of their own: a child on one end of a socket pair, its signals and
// its end, and the private directory and files it is given. Used by kestrova-web for its doors.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/problem.h"

namespace platform::child_process {

struct ChildStart {
    // arguments[0] is the program's path (not looked up on PATH); the rest its arguments.
    std::vector<std::string> arguments;
    // The child's whole environment, "NAME=value" each: nothing of this process's own passes.
    std::vector<std::string> environment;
    // Where the child starts; empty: this process's current directory.
    std::string workingDirectory;
};

struct StartedChild {
    int pid = -1;
    // This side of the socket pair (non-blocking, closed on exec); the child has the other end
    // as its standard input and output. Standard error is this process's own.
    int lineFd = -1;
    // Nothing was started, and this says why; Busy when it was for want of tasks, descriptors
    // or memory, for now.
    MaybeProblem problem;
};

// Starts the child in a process group of its own with default signal handling, an empty signal
// mask and no descriptor of this process beyond 0, 1 and 2.
StartedChild StartOnSocketPair(const ChildStart& start);

// Redraw: the line's far end lost what it showed (SIGWINCH; a door draws its whole screen anew).
enum class ChildSignal { HangUp, Kill, Redraw };

// Sends the signal to the child's process group (the child and whatever it started); Redraw
// to the child alone.
void SignalChild(int pid, ChildSignal signal);

struct EndedChild {
    int pid = -1;
    int exitStatus = -1;  // -1 when it ended by a signal
    int signal = 0;       // the signal that ended it, 0 when it exited
};

// Every child of this process that has ended since the last call, reaped; never waits.
std::vector<EndedChild> CollectEndedChildren();

// Closes a descriptor this process holds (a line of StartOnSocketPair).
void CloseLine(int fd);

// A write to a line whose other end is gone fails with an error instead of ending the process.
void IgnoreBrokenPipes();

// Holds SIGTERM and SIGINT back: blocked in this thread (and in the threads it starts after),
// so one that comes meanwhile waits, pending, instead of ending the process. LetStopSignalsIn
// lets it in, to the handler set up by then. A child started meanwhile still gets an empty mask.
void HoldBackStopSignals();
void LetStopSignalsIn();

// A new directory only this user can enter, named PREFIX.XXXXXX in `parent` (empty: $TMPDIR,
// or /tmp). Empty on failure, with the reason in `problem`.
std::string MakePrivateDirectory(std::string_view prefix, MaybeProblem& problem,
                                 const std::string& parent = {});

// Writes a new file of mode 0600 at `path`; fails (false) if anything is there already,
// a symbolic link included.
bool WriteNewFile(const std::string& path, std::string_view text);

// Removes the regular files in a directory of MakePrivateDirectory, then the directory.
void RemovePrivateDirectory(const std::string& path);

}  // namespace platform::child_process
