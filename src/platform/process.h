// The end of the program: Ending throws ProgramEnd, which the program entry (or a test) catches,
// so every way out unwinds through one place and returns the exit status.
#pragma once

namespace platform {

struct ProgramEnd {
    int status = 0;
};

[[noreturn]] void EndProgram(int status);

}  // namespace platform
