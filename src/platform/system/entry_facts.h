// What a directory entry or an open file is, as far as choosing and trusting the files of a
// database needs: one file seen twice has the same device and inode (a file held open keeps its
// inode, so no other file can take it meanwhile).
#pragma once

#include <cstdint>

struct stat;

namespace platform {

struct EntryFacts {
    bool present = false;
    bool regular = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t owner = 0;
    std::uint32_t mode = 0;  // the permission bits

    // Both missing, or both the same file.
    bool SameFileAs(const EntryFacts& other) const {
        return present == other.present &&
               (!present || (device == other.device && inode == other.inode));
    }
};

// The facts of what stat(2) or fstat(2) found.
EntryFacts FactsFrom(const struct stat& facts);

}  // namespace platform
