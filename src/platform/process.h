// The end of the program: Ending throws ProgramEnd, which the program entry (or a test) catches,
// so every way out unwinds through one place and returns the exit status. And the standard
// descriptors the program was started with.
#pragma once

namespace platform {

struct ProgramEnd {
    int status = 0;
};

[[noreturn]] void EndProgram(int status);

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

}  // namespace platform
