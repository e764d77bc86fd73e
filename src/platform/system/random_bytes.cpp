// getrandom(2), the kernel's cryptographically secure source.
#include "platform/system/random_bytes.h"

#include <sys/random.h>

#include <cerrno>

namespace platform::random_bytes {

std::optional<std::string> ReadRandomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const ssize_t read = getrandom(bytes.data() + got, count - got, 0);
        if (read < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        got += static_cast<std::size_t>(read);
    }
    return bytes;
}

}  // namespace platform::random_bytes
