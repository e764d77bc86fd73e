// The wake pipe: one pipe made once and kept for the life of the program.
#include "platform/system/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool WakePipe::Open() {
    if (readEnd_.load() >= 0) return true;
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    writeEnd_.store(ends[1]);
    readEnd_.store(ends[0]);
    return true;
}

void WakePipe::Wake() const {
    const int fd = writeEnd_.load();
    if (fd < 0) return;
    const int savedErrno = errno;
    const char byte = 0;
    while (write(fd, &byte, 1) < 0 && errno == EINTR) {
    }
    errno = savedErrno;
}

void WakePipe::Drain() const {
    const int fd = readEnd_.load();
    if (fd < 0) return;
    char bytes[64];
    while (read(fd, bytes, sizeof bytes) > 0) {
    }
}

}  // namespace platform
