// Waiting until a thread is blocked in a system call, by /proc/self/task/TID/syscall.
#include "support/thread_wait.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace testsupport {

// Polls the kernel's entry for one thread until its first word is a wanted system call number. The
// thread that will block must obtain its own id with CurrentThreadId and hand it to the waiting
// thread.
pid_t CurrentThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

bool WaitUntilThreadBlockedIn(pid_t tid, std::initializer_list<long> systemCalls) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/syscall";
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream file(path);
        std::string first;
        // A thread on a processor reads "running" and one blocked outside a system call reads -1;
        // neither counts.
        if (file >> first && !first.empty() && first != "running" && first[0] != '-') {
            const long number = std::stol(first);
            for (const long wanted : systemCalls) {
                if (number == wanted) return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

}  // namespace testsupport
