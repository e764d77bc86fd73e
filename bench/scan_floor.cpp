// The floor of a search: one cold pass over an index file in 64 KiB reads into one buffer, as
// the scan reads it, each record's first byte added up so that nothing is left out; prints the
// pass's time in nanoseconds. Run once a process, so that nothing of it is warm but the
// kernel's page cache (which the scan has too).
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace {

constexpr int BlockBytes = 64 * 1024;
constexpr int RecordBytes = 32;
char block[BlockBytes];

std::int64_t NowNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: scan_floor INDEX.DAT\n");
        return 2;
    }
    const std::int64_t start = NowNanoseconds();
    const int file = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        std::perror(argv[1]);
        return 1;
    }
    unsigned sum = 0;
    off_t offset = 0;
    for (;;) {
        const ssize_t got = pread(file, block, BlockBytes, offset);
        if (got <= 0) break;
        for (ssize_t at = 0; at + RecordBytes <= got; at += RecordBytes)
            sum += static_cast<unsigned char>(block[at]);
        offset += got;
    }
    close(file);
    const std::int64_t elapsed = NowNanoseconds() - start;
    std::printf("%lld %u\n", static_cast<long long>(elapsed), sum);
    return 0;
}
