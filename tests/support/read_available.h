// Reading what a non-blocking descriptor holds now: the bytes a terminal or telnet test has
// been sent so far.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <string>

namespace testsupport {

// Every byte that `fd` (set non-blocking) can give at once; "" when there is none.
inline std::string ReadAvailable(int fd) {
    std::string bytes;
    char buffer[4096];
    ssize_t count;
    while ((count = read(fd, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

}  // namespace testsupport
