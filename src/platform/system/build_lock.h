// The lock that lets one database builder at a time write into a directory: an exclusive flock
// on the directory's ".kestrova.lock", a file that only its owner and its group may open, so
// that nobody who merely reads the databases can take it and hold up a build. The first builder
// makes it (given to the directory's owner when made by root); the wait for it is bounded, and
// the holder is named as far as the system tells (/proc/locks, /proc/PID).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/system/safe_files.h"

namespace platform::safe_files {

inline constexpr std::string_view BuildLockName = ".kestrova.lock";

// Who holds a lock.
struct LockHolder {
    bool known = false;      // a holder was found
    bool exclusive = false;  // it holds the lock alone, to write
    int process = 0;
    std::string program;  // its command name, or empty
    std::string user;     // its user's name (or number), or empty
};

class BuildLock {
  public:
    enum class Outcome { Held, Busy, Refused };

    // Opens the lock file of `directory` (making it when missing) and takes it, waiting up to
    // `waitSeconds` while another holds it; `onWait` is told who holds it when the wait begins.
    // Busy when the wait ran out (`Holder` says who held it then), Refused when the lock file
    // cannot be had or is not to be trusted (`Problem` says why).
    static BuildLock Take(const Directory& directory, int waitSeconds,
                          const std::function<void(const LockHolder&)>& onWait);

    BuildLock() = default;
    Outcome Result() const { return outcome_; }
    const MaybeProblem& Problem() const { return problem_; }
    const LockHolder& Holder() const { return holder_; }

  private:
    File file_;
    Outcome outcome_ = Outcome::Refused;
    MaybeProblem problem_;
    LockHolder holder_;
};

}  // namespace platform::safe_files
