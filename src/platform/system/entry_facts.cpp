// The facts of a directory entry or an open file, from what the system said of it.
#include "platform/system/entry_facts.h"

#include <sys/stat.h>

namespace platform {

EntryFacts FactsFrom(const struct stat& facts) {
    return {true,
            S_ISREG(facts.st_mode),
            static_cast<std::uint64_t>(facts.st_dev),
            static_cast<std::uint64_t>(facts.st_ino),
            static_cast<std::uint32_t>(facts.st_uid),
            static_cast<std::uint32_t>(facts.st_mode & 07777)};
}

}  // namespace platform
