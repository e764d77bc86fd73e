// Waiting, with a bound, until another thread of the test is blocked in one of the named system
// calls (a read, a poll, a write that cannot go on), read from /proc/self/task/TID/syscall: what
// a test waits for before it does what must wake that thread.
#pragma once

#include <sys/types.h>

#include <initializer_list>

namespace testsupport {

// The calling thread's id, for the thread that will block.
pid_t CurrentThreadId();

// True once thread `tid` is in one of the system calls (numbers from <sys/syscall.h>); false
// after 30 s.
bool WaitUntilThreadBlockedIn(pid_t tid, std::initializer_list<long> systemCalls);

}  // namespace testsupport
