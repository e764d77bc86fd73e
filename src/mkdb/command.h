// What kestrova-mkdb's commands share: their command line taken apart, where their reports go,
// the two ways they fail, and the commands themselves (one file each; mkdb_commands.cpp reads
// the command line and runs one).
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mkdb/database_writer.h"

namespace mkdb {

inline constexpr std::string_view Program = "kestrova-mkdb";

struct Io {
    std::ostream& out;
    std::ostream& err;
    bool progress = false;                         // standard error is a terminal
    int lockWaitSeconds = DefaultLockWaitSeconds;  // --wait
};

// A command line taken apart: the words that are not options, and each option's value.
struct Arguments {
    std::vector<std::string> positionals;
    std::vector<std::pair<std::string, std::string>> values;
    bool force = false;
    bool raw = false;
    bool summary = false;
    bool help = false;

    std::optional<std::string> Value(std::string_view option) const {
        for (const auto& [name, value] : values) {
            if (name == option) return value;
        }
        return std::nullopt;
    }
};

// A wrong command line: the problem and the pointer to --help on `io.err`; ExitUsageError.
int UsageError(Io& io, std::string_view problem);
// Bad input or files: the problem on `io.err`; ExitDataError.
int DataError(Io& io, std::string_view problem);

// A path as the messages show it.
std::string Shown(const std::filesystem::path& path);

// The commands, each in a file of its own; `arguments` are checked against the command's
// options already. Each returns the exit status.
int Build(const Arguments& arguments, Io& io);
int Fetch(const Arguments& arguments, Io& io);
int Sample(const Arguments& arguments, Io& io);
int Samples(const Arguments& arguments, Io& io);
int Check(const Arguments& arguments, Io& io);
int Export(const Arguments& arguments, Io& io);

}  // namespace mkdb
