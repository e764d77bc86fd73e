// How many descriptors and tasks this process may have: its own limits (ulimit) and, for
// tasks, its control group's (a service's TasksMax=).
#pragma once

#include <optional>

namespace platform::resource_limits {

// The descriptor limit, after raising this process's soft limit towards `wanted` as far as its
// hard limit allows (never lowering it); nothing when there is no limit.
std::optional<long> RaiseDescriptorLimit(long wanted);

// The fewest tasks (processes and threads) this process and its children may have: the smaller
// of its user's process limit and its control group's pids.max (and those of the groups above);
// nothing when neither sets one.
std::optional<long> TaskLimit();

// How many descriptors this process has open now (the entries of /proc/self/fd); nothing when
// that cannot be read.
std::optional<long> OpenDescriptors();

}  // namespace platform::resource_limits
