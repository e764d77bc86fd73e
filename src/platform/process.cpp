// The end of the program, as an unwinding to the program entry.
#include "platform/process.h"

namespace platform {

void EndProgram(int status) { throw ProgramEnd{status}; }

}  // namespace platform
