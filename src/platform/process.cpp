// The end of the program, as an unwinding to the program entry; the standard descriptors made
// sure of at start.
#include "platform/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

StandardDescriptors foundAtStart;

// True when `fd` was closed and /dev/null now stands in its place. Descriptors are handed out
// lowest first, so taking 0, 1 and 2 in order puts each where it belongs.
bool ReplaceWhenClosed(int fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return false;
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
    }
    return true;
}

}  // namespace

void EndProgram(int status) { throw ProgramEnd{status}; }

StandardDescriptors OpenStandardDescriptors() {
    foundAtStart.inputClosed = ReplaceWhenClosed(STDIN_FILENO);
    foundAtStart.outputClosed = ReplaceWhenClosed(STDOUT_FILENO);
    foundAtStart.errorClosed = ReplaceWhenClosed(STDERR_FILENO);
    return foundAtStart;
}

StandardDescriptors StandardDescriptorsAtStart() { return foundAtStart; }

}  // namespace platform
