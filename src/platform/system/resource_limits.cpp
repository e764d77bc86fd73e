// The process's descriptor and task limits, read from getrlimit and the cgroup file system, and
// its open descriptors from /proc.
#include "platform/system/resource_limits.h"

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace platform::resource_limits {
namespace {

// Asks the kernel how many descriptors and tasks the process may have; an empty optional means
// that no limit applies or no figure could be read. RaiseDescriptorLimit changes the soft limit of
// the whole process, while the other two public calls only read. TaskLimit starts from the user's
// process limit and folds in, through Smaller, the pids.max of the process's own group and of the
// groups above it.
constexpr const char* OwnGroupFile = "/proc/self/cgroup";
constexpr const char* GroupRoot = "/sys/fs/cgroup";
constexpr const char* OwnDescriptorsDirectory = "/proc/self/fd";

std::optional<long> Smaller(std::optional<long> a, std::optional<long> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

// This process's group in the unified hierarchy ("0::/system.slice/kestrova-web.service").
std::string OwnGroup() {
    std::ifstream file(OwnGroupFile);
    std::string line;
    while (std::getline(file, line))
        if (line.starts_with("0::")) return line.substr(3);
    return {};
}

std::optional<long> GroupTaskLimit(const std::string& group) {
    std::ifstream file(std::string(GroupRoot) + group + "/pids.max");
    std::string value;
    if (!(file >> value) || value == "max") return std::nullopt;
    try {
        return std::stol(value);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<long> RaiseDescriptorLimit(long wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return std::nullopt;
    // A negative wish becomes 0 first, as the cast to the unsigned rlim_t would turn it into a
    // huge goal.
    const auto goal = static_cast<rlim_t>(std::max(wanted, 0L));
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < goal) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? goal : std::min(goal, limit.rlim_max);
        // The new value counts only once the kernel took it, so the result is the limit in force:
        // soft 1024, hard 4096 and a wish of 65536 give 4096.
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return static_cast<long>(limit.rlim_cur);
}

std::optional<long> OpenDescriptors() {
    std::error_code error;
    std::filesystem::directory_iterator entries(OwnDescriptorsDirectory, error);
    if (error) return std::nullopt;
    long count = 0;
    for (const auto& entry : entries) {
        (void)entry;
        ++count;
    }
    return std::max(count - 1, 0L);  // the listing's own descriptor is among them
}

std::optional<long> TaskLimit() {
    std::optional<long> fewest;
    rlimit limit{};
    if (getrlimit(RLIMIT_NPROC, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        fewest = static_cast<long>(limit.rlim_cur);
    std::string group = OwnGroup();
    while (!group.empty() && group != "/") {
        fewest = Smaller(fewest, GroupTaskLimit(group));
        // Goes one group up: "/a/b" becomes "/a", then the empty string, which ends the loop.
        group = group.substr(0, group.rfind('/'));
    }
    return fewest;
}

}  // namespace platform::resource_limits
